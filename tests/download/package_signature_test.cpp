// Pinned-key signatures in minisign's format, against files signed by the
// real minisign tool.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <sstream>

#include "download/package_digest.h"
#include "download/package_signature.h"
#include "support/minisign_key.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MinisignKey;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Returns the line at a zero-based index, e.g. index 1 is a signature file's base64 signature
// line.
std::string Line(const std::string& text, int index) {
    std::istringstream lines(text);
    std::string line;
    for (int i = 0; i <= index; ++i) std::getline(lines, line);
    return line;
}

// EVP_DecodeBlock writes three bytes for every four characters, padding included, so one byte is
// dropped per trailing '='; "YQ==" fills 3 bytes and keeps 1. Its return value is not checked.
std::string Decode64(const std::string& text) {
    std::string bytes(text.size() / 4 * 3, '\0');
    EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    bytes.resize(bytes.size() - padding);
    return bytes;
}

std::string Encode64(const std::string& bytes) {
    // One byte more for the NUL that EVP_EncodeBlock writes; the length it returns leaves that
    // out, so the resize drops it. Three bytes need a 5-byte buffer and give 4 characters.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(length);
    return text;
}

// Every output line ends in "\n", even when the input's last one did not; an index past the last
// line changes nothing else.
std::string ReplaceLine(const std::string& text, int index, const std::string& replacement) {
    std::istringstream lines(text);
    std::string out, line;
    for (int i = 0; std::getline(lines, line); ++i) out += (i == index ? replacement : line) + "\n";
    return out;
}

// Surrounding spaces and a CRLF ending are accepted; the refused cases below are not.
TEST(PackagePublicKeyTest, DecodesOnlyTheSecondLineOfAPubFile) {
    const MinisignKey key;
    const auto decoded = DecodePackagePublicKey(key.PublicKey());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(DecodePackagePublicKey("  " + key.PublicKey() + "\r\n"));

    const std::string text = key.PublicKey();
    struct Case {
        const char* what;
        std::string text;
    };
    // "Another algorithm's key" keeps the key bytes but puts "Ex" in place of the first two; the
    // signature line is valid base64 but is not a public key.
    const Case refused[] = {
        {"empty", ""},
        {"cut short", text.substr(0, text.size() - 4)},
        {"one letter more", text + "A"},
        {"not base64", text.substr(0, 10) + "*" + text.substr(11)},
        {"another algorithm's key", Encode64("Ex" + Decode64(text).substr(2))},
        {"a signature line",
         "RUTltA8buhYdpLzC76giSLbml1T9OTgUk8x144+EVVBb9dxels2bIgcChiCU7GQFmlYEb6ss"
         "FIYQ2xSf0o0XP1W1GJ3tX/5rQQA="},
        {"the untrusted comment", "untrusted comment: minisign public key"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(DecodePackagePublicKey(c.text)) << c.what;
    }
}

class PackageSignatureTest : public testing::Test {
protected:
    // The package is 300 KiB plus 7 bytes and is signed twice: in the default form, read back from
    // package_ with ".minisig" added, and with the flag set, into legacy_.
    void SetUp() override {
        testsupport::MakePackage(package_, 300 * 1024 + 7);
        key_.Sign(package_);
        key_.Sign(package_, true, legacy_);
    }

    // A parse failure adds a test failure and returns kUnreadablePackage. With streamedDigest the
    // file's BLAKE2b is passed in, as a downloader would take it on the way; otherwise an empty
    // digest makes the verifier hash the file itself. pinned must decode, since it is dereferenced
    // unchecked.
    SignatureCheck Check(const std::string& signatureText, const std::string& pinned,
                         bool streamedDigest = true) {
        std::string error;
        const auto signature = ParsePackageSignature(signatureText, error);
        EXPECT_TRUE(signature) << error;
        if (!signature) return SignatureCheck::kUnreadablePackage;
        const std::string blake2b =
            streamedDigest ? DigestFile(package_.string(), true).blake2b : std::string();
        return VerifyPackageSignature(*DecodePackagePublicKey(pinned), *signature,
                                      package_.string(), blake2b);
    }

    // Members start in declaration order, so folder_ exists before package_ and legacy_ are built
    // from it.
    fs::path folder_ = testsupport::NewFolder("signed");
    fs::path package_ = folder_ / "setup.exe";
    fs::path legacy_ = folder_ / "setup.exe.legacy";
    // MinisignKey is a test key whose PublicKey() is the text pinned in the checks.
    MinisignKey key_{"key"};
};

TEST_F(PackageSignatureTest, AcceptsBothFormsMadeWithThePinnedKey) {
    const std::string prehashed = ReadFile(package_.string() + ".minisig");
    EXPECT_EQ(Check(prehashed, key_.PublicKey()), SignatureCheck::kValid);
    // Without a digest taken on the way, the file is hashed for the check.
    EXPECT_EQ(Check(prehashed, key_.PublicKey(), false), SignatureCheck::kValid);
    EXPECT_EQ(Check(ReadFile(legacy_), key_.PublicKey()), SignatureCheck::kValid);
    // Windows line ends are the same file.
    std::string crlf;
    // Turns every "\n" into "\r\n"; the check must still pass.
    for (char c : prehashed) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Check(crlf, key_.PublicKey()), SignatureCheck::kValid);
}

TEST_F(PackageSignatureTest, RefusesEachBrokenCheck) {
    // A second key signs the same package into its own file, leaving the pinned key's signature in
    // place.
    const MinisignKey other("other-key");
    const fs::path otherSignature = folder_ / "other.minisig";
    other.Sign(package_, false, otherSignature);
    const std::string good = ReadFile(package_.string() + ".minisig");
    const std::string legacy = ReadFile(legacy_);

    // The other key's signature under the pinned key's id: the id alone
    // proves nothing.
    const std::string otherText = ReadFile(otherSignature);
    // Bytes 2 to 9 of the signature line are the key id.
    const std::string forged = ReplaceLine(
        otherText, 1,
        Encode64(Decode64(Line(good, 1)).substr(0, 10) + Decode64(Line(otherText, 1)).substr(10)));

    // Each broken signature must be refused with its own SignatureCheck value.
    struct Case {
        const char* what;
        std::string signature;
        SignatureCheck expected;
    };
    // Swapping the fourth line, the global signature, for the legacy file's one keeps the
    // signature line valid, so only the trusted-comment check fails.
    const Case cases[] = {
        {"another key", otherText, SignatureCheck::kWrongKey},
        {"another key under the pinned id", forged, SignatureCheck::kBadSignature},
        {"trusted comment altered", ReplaceLine(good, 2, Line(good, 2) + " x"),
         SignatureCheck::kBadTrustedComment},
        {"legacy, trusted comment altered", ReplaceLine(legacy, 2, "trusted comment: other"),
         SignatureCheck::kBadTrustedComment},
        {"global signature of the other form", ReplaceLine(good, 3, Line(legacy, 3)),
         SignatureCheck::kBadTrustedComment},
    };
    // Every case is checked against the pinned key.
    for (const auto& c : cases) {
        EXPECT_EQ(Check(c.signature, key_.PublicKey()), c.expected) << c.what;
    }

    // The package changed after it was signed: both forms notice.
    testsupport::MakePackage(package_, 300 * 1024 + 7, 2);
    // After the package is rewritten, both forms and both digest paths report a bad signature.
    EXPECT_EQ(Check(good, key_.PublicKey()), SignatureCheck::kBadSignature);
    EXPECT_EQ(Check(good, key_.PublicKey(), false), SignatureCheck::kBadSignature);
    EXPECT_EQ(Check(legacy, key_.PublicKey()), SignatureCheck::kBadSignature);
    // With the package gone, the checks that must read the file report it unreadable.
    fs::remove(package_);
    EXPECT_EQ(Check(legacy, key_.PublicKey()), SignatureCheck::kUnreadablePackage);
    EXPECT_EQ(Check(good, key_.PublicKey(), false), SignatureCheck::kUnreadablePackage);
}

TEST_F(PackageSignatureTest, RefusesTextsThatAreNoSignatureFile) {
    const std::string good = ReadFile(package_.string() + ".minisig");
    const std::string line1 = Line(good, 1);
    struct Case {
        const char* what;
        std::string text;
    };
    // "Last line missing" cuts after the newline before the final one, leaving three lines; "a
    // fifth line" adds one.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"last line missing", good.substr(0, good.rfind('\n', good.size() - 2) + 1)},
        {"a fifth line", good + "more\n"},
        {"no untrusted comment", ReplaceLine(good, 0, "comment: x")},
        {"no trusted comment", ReplaceLine(good, 2, "comment: x")},
        {"signature not base64", ReplaceLine(good, 1, "!" + line1.substr(1))},
        {"signature cut short", ReplaceLine(good, 1, line1.substr(0, line1.size() - 4))},
        {"unknown algorithm", ReplaceLine(good, 1, Encode64("EX" + Decode64(line1).substr(2)))},
        {"global signature cut short", ReplaceLine(good, 3, Line(good, 3).substr(0, 40))},
    };
    // Every refusal must also fill in an error text.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePackageSignature(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// DigestFile always takes the MD5, and the BLAKE2b only when asked for.
TEST(PackageDigestTest, Blake2bIsTakenBesideTheMd5OnlyWhenAskedFor) {
    const fs::path file = testsupport::NewFolder("digest") / "abc";
    WriteFile(file, "abc");
    const FileDigests both = DigestFile(file.string(), true);
    EXPECT_EQ(both.md5, "900150983cd24fb0d6963f7d28e17f72");
    // The BLAKE2b-512 of "abc" from its specification.
    const unsigned char expected[] = {
        0xba, 0x80, 0xa5, 0x3f, 0x98, 0x1c, 0x4d, 0x0d, 0x6a, 0x27, 0x97, 0xb6, 0x9f,
        0x12, 0xf6, 0xe9, 0x4c, 0x21, 0x2f, 0x14, 0x68, 0x5a, 0xc4, 0xb7, 0x4b, 0x12,
        0xbb, 0x6f, 0xdb, 0xff, 0xa2, 0xd1, 0x7d, 0x87, 0xc5, 0x39, 0x2a, 0xab, 0x79,
        0x2d, 0xc2, 0x52, 0xd5, 0xde, 0x45, 0x33, 0xcc, 0x95, 0x18, 0xd3, 0x8a, 0xa8,
        0xdb, 0xf1, 0x92, 0x5a, 0xb9, 0x23, 0x86, 0xed, 0xd4, 0x00, 0x99, 0x23};
    // Compared as 64 raw bytes, not hex text.
    EXPECT_EQ(both.blake2b, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    EXPECT_TRUE(DigestFile(file.string(), false).blake2b.empty());
    // A missing file gives an empty MD5.
    EXPECT_TRUE(DigestFile((file.string() + ".missing"), true).md5.empty());
}

}  // namespace
