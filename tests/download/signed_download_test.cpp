// Pinned-key signatures through all three downloaders, as vantyx-download
// drives them against the test download service: a package is taken only
// when its maker signed it, and a refused one is never left behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "download/download_run.h"
#include "download/integrity_check.h"
#include "download/package_fixture.h"
#include "support/download_service.h"
#include "support/minisign_key.h"
#include "support/test_certificate.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testsupport::DownloadService;
using testsupport::MinisignKey;

namespace {

// Each case is run once per download type; the type goes to RunDownload and to Source.
constexpr int kTypes[] = {1, 2, 3};

// The source name that ends a run's final event: WinHttp for type 2, LibCurl for every other type,
// so success for type 3 reads "1003 0 LibCurl".
std::string Source(int type) {
    return type == 2 ? "WinHttp" : "LibCurl";
}

// True once any request the service logged contains .minisig, which means a signature file was
// fetched; the test is a plain substring search.
bool AskedForASignature(const DownloadService& service) {
    for (const auto& request : service.Requests()) {
        if (request.find(".minisig") != std::string::npos) return true;
    }
    return false;
}

// SetUp signs the package with the maker key before any service starts, so by default the service
// finds a valid package.minisig beside the package.
class SignedDownloadTest : public testing::Test {
protected:
    void SetUp() override { key_.Sign(fixture_.package); }

    // Appends --package-key with the maker's public key, which pins that key for the run; the
    // options are taken by value, so the caller's vector is left unchanged.
    std::vector<std::string> WithKey(std::vector<std::string> options = {}) const {
        options.insert(options.end(), {"--package-key", key_.PublicKey()});
        return options;
    }

    // Package, output path and MD5 are shared by every case of a test, so each case removes or
    // checks fixture_.output itself.
    PackageFixture fixture_ = MakePackageFixture(kMiB + 4321);
    MinisignKey key_{"maker"};
};

TEST_F(SignedDownloadTest, TakesAPackageSignedWithThePinnedKey) {
    const fs::path tls = testsupport::NewFolder("tls");
    testsupport::MakeCertificate(tls / "cert.pem", tls / "key.pem");
    const fs::path legacy = testsupport::NewFolder("legacy") / "setup.exe.minisig";
    // A second signature of the same package, written to its own path and served only in the
    // legacy case through --signature.
    key_.Sign(fixture_.package, true, legacy);

    struct Case {
        const char* what;
        std::vector<std::string> serviceOptions;
        bool https;
    };
    const Case cases[] = {
        {"prehashed", {}, false},
        {"legacy", {"--signature", legacy.string()}, false},
        {"over https", {}, true},
    };
    for (const auto& c : cases) {
        // When https cannot be checked, only the https case is skipped, with the reason printed;
        // the plain cases still run.
        if (c.https && testsupport::kNoHttpsChecks != nullptr) {
            std::cout << "not checked " << c.what << ": " << testsupport::kNoHttpsChecks << "\n";
            continue;
        }
        // One service per case, shared by all three types, so the signature check after the loop
        // covers every run.
        const DownloadService service = c.https
                                            ? DownloadService(fixture_.package, c.serviceOptions,
                                                              tls / "cert.pem", tls / "key.pem")
                                            : DownloadService(fixture_.package, c.serviceOptions);
        for (const int type : kTypes) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            // Without this, the MD5 check could pass on the file left by the previous type.
            fs::remove(fixture_.output);
            const DownloadRun run = RunDownload(type, service.Url(), fixture_.output,
                                                WithKey({"--cacert", (tls / "cert.pem").string()}));
            EXPECT_EQ(run.exitCode, 0) << run.err << run.debugLog;
            // ElementsAre requires exactly these two events, so an extra retry event would fail
            // the case.
            EXPECT_THAT(run.events, ElementsAre("1001 1 ", "1003 0 " + Source(type)));
            EXPECT_EQ(GetFileMd5(fixture_.output.string()), fixture_.md5);
            // The signature must be verified exactly once per run, neither skipped nor repeated.
            EXPECT_EQ(CountLines(run.debugLog, "package signature verified"), 1);
        }
        EXPECT_TRUE(AskedForASignature(service));
    }
}

// Each way a signature can be missing or wrong is refused like a digest
// mismatch: the message, one restart, then the failure, and no package.
TEST_F(SignedDownloadTest, RefusesWhatThePinnedKeyDidNotSign) {
    // A signature from another key over the genuine package, for the row where the log must blame
    // the key id.
    const MinisignKey other("other");
    const fs::path otherSignature = testsupport::NewFolder("other-signature") / "s.minisig";
    other.Sign(fixture_.package, false, otherSignature);
    // Another package, served under its own correct digest folder, with the
    // signature of the one the maker signed.
    const fs::path altered = testsupport::NewFolder("altered") / "VantyxAudioEditor_setup.exe";
    // The same size as the genuine package, so only its bytes differ from what the maker signed.
    testsupport::MakePackage(altered, kMiB + 4321, 2);
    const fs::path unsigned_ = testsupport::NewFolder("unsigned") / "VantyxAudioEditor_setup.exe";
    // A byte-identical copy in a folder where no .minisig is written, so fetching its signature
    // fails.
    fs::copy_file(fixture_.package, unsigned_);
    // A signature file is small; the fetch stops at 16 KiB.
    const fs::path oversized = testsupport::NewFolder("oversized") / "s.minisig";
    // The genuine signature followed by 20480 line ends: it starts out valid, but the file is
    // longer than 16 KiB, so the fetch fails before its format is read.
    testsupport::WriteFile(oversized,
                           testsupport::ReadFile(fixture_.package.string() + ".minisig") +
                               std::string(20 * 1024, '\n'));

    struct Case {
        const char* what;
        fs::path package;
        std::vector<std::string> serviceOptions;
        const char* failedCheck;  // as the debug log names it
    };
    // Each row names the check the log must blame: fetch when nothing usable arrives, key id for
    // another signer, format for a cut file, trusted comment for an edited comment, and signature
    // for a flipped bit or another package.
    const Case cases[] = {
        {"unsigned", unsigned_, {}, "fetch"},
        {"another key", fixture_.package, {"--signature", otherSignature.string()}, "key id"},
        {"altered package",
         altered,
         {"--signature", fixture_.package.string() + ".minisig"},
         "signature"},
        {"flipped bit", fixture_.package, {"--signature-fault", "wrong"}, "signature"},
        {"altered trusted comment",
         fixture_.package,
         {"--signature-fault", "comment"},
         "trusted comment"},
        {"truncated", fixture_.package, {"--signature-fault", "truncated"}, "format"},
        {"behind a 404", fixture_.package, {"--signature-fault", "error-page"}, "fetch"},
        {"oversized", fixture_.package, {"--signature", oversized.string()}, "fetch"},
    };
    for (const auto& c : cases) {
        // The output is not removed between types, because each refused run must leave the folder
        // empty anyway.
        DownloadService service(c.package, c.serviceOptions);
        for (const int type : kTypes) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            const DownloadRun run = RunDownload(type, service.Url(), fixture_.output, WithKey());
            EXPECT_EQ(run.exitCode, 1);
            const std::string source = Source(type);
            // Two attempts that fail the same way: the first ends in 1005 and is restarted, and
            // the second ends in 1004, so there are six events in all.
            EXPECT_THAT(run.events,
                        ElementsAre("1001 1 ", "1006 0 安装包签名校验失败", "1005 0 " + source,
                                    "1001 1 ", "1006 0 安装包签名校验失败", "1004 0 " + source));
            // The failure is logged once per attempt, with the check's name between the fixed
            // prefix and a colon.
            EXPECT_EQ(CountLines(run.debugLog, std::string("package signature check failed: ") +
                                                   c.failedCheck + ":"),
                      2)
                << run.debugLog;
            // The whole folder must be empty, so no package and no partial or temporary file may
            // remain.
            EXPECT_TRUE(FileNames(fixture_.output.parent_path()).empty());
        }
    }
}

// Without a pinned key nothing changes: no signature is asked for, and a
// bad one would not matter.
TEST_F(SignedDownloadTest, WithoutAKeySignaturesAreNotLookedAt) {
    // The service offers a wrong signature, but with no --package-key it must never be fetched, so
    // every run still succeeds.
    DownloadService service(fixture_.package, {"--signature-fault", "wrong"});
    for (const int type : kTypes) {
        SCOPED_TRACE(type);
        fs::remove(fixture_.output);
        const DownloadRun run = RunDownload(type, service.Url(), fixture_.output);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.events, ElementsAre("1001 1 ", "1003 0 " + Source(type)));
        EXPECT_EQ(GetFileMd5(fixture_.output.string()), fixture_.md5);
    }
    EXPECT_FALSE(AskedForASignature(service));
}

// An https download is never continued over plain http, with or without a
// key: the redirect is refused before the plain address is asked anything,
// also when the redirect's answer looks like the package itself.
TEST_F(SignedDownloadTest, AnHttpsDownloadRefusesARedirectToPlainHttp) {
    // The whole test is skipped, with the reason, when https cannot be checked.
    if (testsupport::kNoHttpsChecks != nullptr) GTEST_SKIP() << testsupport::kNoHttpsChecks;
    const fs::path tls = testsupport::NewFolder("tls");
    testsupport::MakeCertificate(tls / "cert.pem", tls / "key.pem");
    for (const bool pinned : {false, true}) {
        // Only the keyless runs also get --redirect-length, because with a key a bad signature
        // could stop the download on its own.
        const std::vector<std::string> faults =
            pinned ? std::vector<std::string>{"--redirect-to-http"}
                   : std::vector<std::string>{"--redirect-to-http", "--redirect-length"};
        DownloadService service(fixture_.package, faults, tls / "cert.pem", tls / "key.pem");
        for (const int type : kTypes) {
            SCOPED_TRACE(testing::Message() << "type " << type << (pinned ? ", key" : ""));
            std::vector<std::string> options = {"--cacert", (tls / "cert.pem").string()};
            if (pinned) options = WithKey(options);
            const DownloadRun run = RunDownload(type, service.Url(), fixture_.output, options);
            EXPECT_EQ(run.exitCode, 1);
            // ASSERT ends this type at once when no event arrived, since back() on an empty vector
            // would be undefined.
            ASSERT_FALSE(run.events.empty());
            EXPECT_TRUE(run.events.back().starts_with("1004 ")) << run.events.back();
            EXPECT_GE(CountLines(run.debugLog, "refused the redirect"), 1) << run.debugLog;
            EXPECT_FALSE(fs::exists(fixture_.output));
        }
        // Every logged request must be for /software/195, matched between spaces so that a longer
        // path does not pass.
        for (const auto& request : service.Requests()) {
            EXPECT_NE(request.find(" /software/195 "), std::string::npos) << request;
        }
    }
}

}  // namespace
