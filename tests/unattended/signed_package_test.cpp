// The installer with a pinned package key, unattended and end to end: the
// real program, the test download service and packages signed by the real
// minisign tool. A package its maker did not sign is never run.

#include <gtest/gtest.h>

#include <filesystem>

#include "download/integrity_check.h"
#include "support/download_service.h"
#include "support/minisign_key.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DownloadService;
using testsupport::MinisignKey;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kPackageName = "__Package_VantyxAudioEditor.exe";

class SignedPackageTest : public testing::Test {
protected:
    // A setup package that notes that it ran, then reports success; padded
    // past the 1 MiB the download wants. `variant` makes other bytes.
    fs::path MakeScriptPackage(const std::string& name, const std::string& variant = "") {
        return testsupport::WriteStepPackage(
            testsupport::NewFolder("package-" + name) / "setup.exe",
            "mark " + ranMarker_.string() + "\nout State=Success\\n\nexit 0\n# " + variant);
    }

    testsupport::ProcessResult Install(const std::string& url, const fs::path& folder,
                                       const std::string& key) {
        return testsupport::RunProcess({VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + url,
                                        "-installdir=" + folder.string(),
                                        "-packagepublickey=" + key});
    }

    bool PackageRan() const { return fs::exists(ranMarker_); }

    fs::path root_ = testsupport::NewFolder("install");
    fs::path ranMarker_ = root_ / "package-ran";
    MinisignKey maker_{"maker"};
};

TEST_F(SignedPackageTest, InstallsAPackageSignedWithThePinnedKey) {
    const fs::path package = MakeScriptPackage("signed");
    maker_.Sign(package);
    DownloadService service(package);
    const fs::path folder = root_ / "Vantyx";
    const auto result = Install(service.Url(), folder, maker_.PublicKey());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(PackageRan());
    EXPECT_FALSE(fs::exists(folder / kPackageName));
}

TEST_F(SignedPackageTest, RefusesAndNeverRunsWhatThePinnedKeyDidNotSign) {
    const MinisignKey other("other");
    const fs::path byOther = MakeScriptPackage("by-other");
    other.Sign(byOther);
    const fs::path unsigned_ = MakeScriptPackage("unsigned");
    // Altered after signing: the service names its folder after the altered
    // bytes' digest, so only the signature can tell.
    const fs::path altered = MakeScriptPackage("altered");
    maker_.Sign(altered);
    WriteFile(altered, ReadFile(altered) + "appended after signing");

    struct Case {
        const char* name;
        fs::path package;
    };
    for (const Case& c : {Case{"another key", byOther}, Case{"no signature", unsigned_},
                          Case{"altered after signing", altered}}) {
        SCOPED_TRACE(c.name);
        DownloadService service(c.package);
        const fs::path folder = root_ / c.name;
        const auto result = Install(service.Url(), folder, maker_.PublicKey());
        EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("安装包签名校验失败"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("下载安装包失败"), std::string::npos) << result.err;
        EXPECT_FALSE(PackageRan());
        EXPECT_FALSE(fs::exists(folder / kPackageName));
    }
}

#ifndef _WIN32
// The demo runs with signatures on: its installer's ini pins the key that
// signed the demo package at build time. (The Linux build places the demo.)
TEST_F(SignedPackageTest, TheDemoInstallerPinsTheDemoPackagesKey) {
    const auto config = testsupport::RunProcess({VANTYX_DEMO_INSTALLER, "-printconfig=true"});
    EXPECT_NE(config.out.find("m_PackagePublicKey=RW"), std::string::npos) << config.out;
    EXPECT_NE(config.out.find("m_IsCheckNet=false"), std::string::npos) << config.out;

    DownloadService service(VANTYX_DEMO_PACKAGE);
    const fs::path folder = root_ / "Vantyx";
    const auto result = testsupport::RunProcess({VANTYX_DEMO_INSTALLER, "-silent=true",
                                                 "-downloadurl=" + service.Url(),
                                                 "-installdir=" + folder.string()});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(folder / "zoviruzarivodo.exe"));
    EXPECT_FALSE(service.Requests("GET").empty());
    EXPECT_TRUE(service.Requests("GET").back().find(".minisig") != std::string::npos);
}
#endif

TEST_F(SignedPackageTest, AKeyThatDoesNotDecodeStopsBeforeAnythingIsFetched) {
    const fs::path package = MakeScriptPackage("signed");
    maker_.Sign(package);
    DownloadService service(package);
    const std::string key = maker_.PublicKey();
    for (const std::string& bad : {key.substr(0, key.size() - 4), "RW" + key, std::string("x")}) {
        SCOPED_TRACE(bad);
        const auto result = Install(service.Url(), root_ / "Vantyx", bad);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("does not decode"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(PackageRan());
}

}  // namespace
