/*
 * Reads minisign public keys and signature files and verifies a package against them with
 * OpenSSL's Ed25519. Each text field is trimmed and then passed through DecodeBase64, which
 * accepts only padded standard base64. The decoded bytes are checked for exact length and
 * algorithm tag before they are copied into fixed arrays. VerifyPackageSignature runs its checks
 * in a fixed order (key id, then the package signature, then the global signature over the trusted
 * comment) and returns at the first failure. The prehashed form is verified over a 64-byte
 * BLAKE2b-512 digest; the legacy form maps the whole file.
 */
#include "download/package_signature.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "download/package_digest.h"
#include "platform/file_reader.h"

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Decoded sizes are two algorithm bytes and an 8-byte key id, then the 32-byte key or the 64-byte
// signature, so 42 and 74 bytes.
constexpr size_t kKeyBytes = 2 + 8 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;
constexpr size_t kBlake2bBytes = 64;

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // When a non-blank is found from the left, one is also found from the right, so
    // find_last_not_of cannot return npos here.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Standard base64 with padding, nothing else in it; nothing when the text is
// not that.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Letter(text[i])) return std::nullopt;
    }
    // EVP_DecodeBlock writes 3 bytes for every 4 characters and counts padding as zero bytes, so
    // the exact size is known in advance. For example, a 74-byte signature is 100 characters with
    // one '=', which decode to 75 bytes, and one byte is then dropped for the padding.
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0 || static_cast<size_t>(length) != bytes.size()) return std::nullopt;
    bytes.resize(bytes.size() - padding);
    return bytes;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool Ed25519Verifies(const PackagePublicKey& key, const unsigned char* signature,
                     const unsigned char* message, size_t length) {
    std::unique_ptr<EVP_PKEY, KeyFree> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        return false;
    }
    // Gives an empty message a valid pointer to pass along.
    static const unsigned char kNothing = 0;
    // Signatures are always 64 bytes here; only a return of 1 means a match, so OpenSSL errors
    // count as a failed verification.
    return EVP_DigestVerify(context.get(), signature, 64, length ? message : &kNothing, length) ==
           1;
}

// The legacy form signs the file's bytes; Ed25519 needs them all at once, so
// the file is mapped rather than copied.
std::optional<bool> VerifyOverFile(const PackagePublicKey& key, const unsigned char* signature,
                                   const std::string& path) {
    platform::MappedFile mapped;
    if (!mapped.Open(path)) return std::nullopt;
    return Ed25519Verifies(key, signature, mapped.data(), mapped.size());
}

}  // namespace

std::optional<PackagePublicKey> DecodePackagePublicKey(std::string_view text) {
    const auto bytes = DecodeBase64(Trim(text));
    // Public keys carry only the Ed tag, since the prehashed ED tag belongs to signatures. A key
    // is 56 base64 characters with no padding, which decode to exactly 42 bytes.
    if (!bytes || bytes->size() != kKeyBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return std::nullopt;
    }
    PackagePublicKey key;
    std::memcpy(key.keyId.data(), bytes->data() + 2, key.keyId.size());
    std::memcpy(key.key.data(), bytes->data() + 10, key.key.size());
    return key;
}

std::optional<PackageSignature> ParsePackageSignature(std::string_view text, std::string& error) {
    std::vector<std::string_view> lines;
    // Splits on newlines and keeps a final line that has none; a trailing carriage return is
    // removed so that CRLF files parse the same way.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() != 4) {
        error = "a signature file has 4 lines, this one " + std::to_string(lines.size());
        return std::nullopt;
    }
    if (!lines[0].starts_with(kUntrustedPrefix)) {
        error = "the first line is no untrusted comment";
        return std::nullopt;
    }
    const auto signatureBytes = DecodeBase64(Trim(lines[1]));
    if (!signatureBytes || signatureBytes->size() != kSignatureBytes) {
        error = "the signature line does not decode to a signature";
        return std::nullopt;
    }
    PackageSignature signature;
    const unsigned char* bytes = signatureBytes->data();
    if (bytes[0] != 'E' || (bytes[1] != 'D' && bytes[1] != 'd')) {
        error = "unknown signature algorithm";
        return std::nullopt;
    }
    signature.prehashed = bytes[1] == 'D';
    std::memcpy(signature.keyId.data(), bytes + 2, signature.keyId.size());
    std::memcpy(signature.signature.data(), bytes + 10, signature.signature.size());
    if (!lines[2].starts_with(kTrustedPrefix)) {
        error = "the third line is no trusted comment";
        return std::nullopt;
    }
    // Kept verbatim and untrimmed, because the global signature is checked over exactly these
    // bytes.
    signature.trustedComment = lines[2].substr(kTrustedPrefix.size());
    const auto globalBytes = DecodeBase64(Trim(lines[3]));
    // 64 bytes encode as 88 characters ending in two '=' of padding.
    if (!globalBytes || globalBytes->size() != signature.globalSignature.size()) {
        error = "the last line does not decode to a global signature";
        return std::nullopt;
    }
    std::memcpy(signature.globalSignature.data(), globalBytes->data(),
                signature.globalSignature.size());
    return signature;
}

const char* SignatureCheckText(SignatureCheck check) {
    switch (check) {
        case SignatureCheck::kValid:
            return "valid";
        case SignatureCheck::kWrongKey:
            return "signed with another key than the pinned one";
        case SignatureCheck::kBadSignature:
            return "the signature does not verify over the package";
        case SignatureCheck::kBadTrustedComment:
            return "the global signature over the trusted comment does not verify";
        case SignatureCheck::kUnreadablePackage:
            return "the package cannot be read";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

SignatureCheck VerifyPackageSignature(const PackagePublicKey& key,
                                      const PackageSignature& signature,
                                      const std::string& packagePath, std::string_view blake2b) {
    // The id is compared first, so a signature made by another key is reported as such and not as
    // a bad signature.
    if (signature.keyId != key.keyId) return SignatureCheck::kWrongKey;

    if (signature.prehashed) {
        std::string digest(blake2b);
        // A digest of any length other than 64 is taken again from the file; an unreadable file
        // yields an empty digest, which the next line turns into kUnreadablePackage.
        if (digest.size() != kBlake2bBytes) digest = DigestFile(packagePath, true).blake2b;
        if (digest.size() != kBlake2bBytes) return SignatureCheck::kUnreadablePackage;
        if (!Ed25519Verifies(key, signature.signature.data(),
                             reinterpret_cast<const unsigned char*>(digest.data()),
                             digest.size())) {
            return SignatureCheck::kBadSignature;
        }
    } else {
        const auto verified = VerifyOverFile(key, signature.signature.data(), packagePath);
        if (!verified) return SignatureCheck::kUnreadablePackage;
        if (!*verified) return SignatureCheck::kBadSignature;
    }

    // The global message is the 64 signature bytes followed by the trusted comment's text; for
    // example, a 20-byte comment gives an 84-byte message.
    std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (!Ed25519Verifies(key, signature.globalSignature.data(), global.data(), global.size())) {
        return SignatureCheck::kBadTrustedComment;
    }
    return SignatureCheck::kValid;
}
