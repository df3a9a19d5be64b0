// The installer program end to end against packages, products and disks
// that misbehave: a product that is a script, a folder with runs of blanks,
// a disk that fills up.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "install/find_process.h"
#include "support/background_process.h"
#include "support/download_service.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DownloadService;

constexpr const char* kPackageName = "__Package_VantyxAudioEditor.exe";

// A setup package that performs the steps, padded past the 1 MiB the
// download engine wants.
fs::path StepPackage(const std::string& steps) {
    return testsupport::WriteStepPackage(testsupport::NewFolder("packages") / "package.exe", steps);
}

// Runs the installer unattended. Update mode skips the running-product
// checks, so that programs of other tests named like the product cannot
// stop the cases that are not about them.
testsupport::ProcessResult Install(const std::string& url, const fs::path& folder,
                                   const testsupport::ProcessOptions& options = {},
                                   bool checkProcesses = false) {
    const std::u8string folderText = folder.u8string();
    std::vector<std::string> argv = {
        VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + url,
        "-installdir=" + std::string(folderText.begin(), folderText.end())};
    if (!checkProcesses) argv.push_back("-insnew=true");
    return testsupport::RunProcess(argv, options);
}

// (On POSIX the step package is a script.)
TEST(PackageFaultsEndToEnd, ARunningScriptNamedLikeTheProductStopsTheInstall) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    const fs::path product = testsupport::WriteStepPackage(
        testsupport::NewFolder("bin") / "zoviruzarivodo.exe", "linger");
    testsupport::BackgroundProcess running({product.string()});
    for (int look = 0; look < 500 && Utils::FindProcess("zoviruzarivodo.exe") == 0; ++look) {
        ::usleep(10000);  // until the script has started
    }

    const fs::path folder = testsupport::NewFolder("target") / "Vantyx";
    const auto result = Install(service.Url(), folder, {}, true);
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_NE(result.err.find("正在运行"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / "zoviruzarivodo.exe"));
}

TEST(PackageFaultsEndToEnd, AnErrorAfterACharacterSplitAcrossReadsFailsTheInstall) {
    // One write of a line that ends with "音" cut by the reader's 1024-byte
    // reads, then the error line.
    DownloadService service(StepPackage(testsupport::InUtf8(
        "block #" + std::string(1022, 'x') + "\\351\\237\\263\\nError=磁盘已满\\n")));
    const fs::path folder = testsupport::NewFolder("target") / "Vantyx";
    const auto result = Install(service.Url(), folder);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("磁盘已满"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / kPackageName));
}

// A package that stays a while after its error line: a system that keeps a
// running program's file (Windows) cannot remove it at the verdict, so it
// goes once the package has ended.
TEST(PackageFaultsEndToEnd, AFailedPackageIsRemovedOnceItHasEnded) {
    DownloadService service(StepPackage("out Error=disk full\\n\npause\npause\nexit 1"));
    const fs::path folder = testsupport::NewFolder("target") / "Vantyx";
    const auto result = Install(service.Url(), folder);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("disk full"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / kPackageName));
}

TEST(PackageFaultsEndToEnd, AFolderWithRunsOfBlanksReachesThePackageWhole) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    const fs::path root = testsupport::NewFolder("blanks");
    const fs::path folder = root / "Program  Files" / "Vantyx   Audio";
    const auto result = Install(service.Url(), folder);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(folder / "zoviruzarivodo.exe"));
    EXPECT_FALSE(fs::exists(root / "Program Files"));
    EXPECT_FALSE(fs::exists(folder / kPackageName));
}

// The folder reaches the installer and the package whole, whatever the
// system's ANSI code page holds.
TEST(PackageFaultsEndToEnd, AFolderBeyondAsciiIsInstalledInto) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    const fs::path folder =
        testsupport::NewFolder("beyond ascii") / u8"安装 目录" / u8"Vantyx 音频";
    const auto result = Install(service.Url(), folder);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(folder / "zoviruzarivodo.exe"));
    EXPECT_FALSE(fs::exists(folder / kPackageName));
}

#ifndef _WIN32
// The names in a folder, but for those expected there.
std::string Listing(const fs::path& folder, const std::vector<std::string>& expected) {
    std::string names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            names += name + "\n";
        }
    }
    return names;
}

// The target folder on a small file system of its own (root and a tmpfs:
// POSIX only).
class FullDiskTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to mount a small tmpfs as a full disk";
        }
        disk_ = testsupport::NewFolder("small disk");
    }
    void Mount(const std::string& size) {
        ASSERT_EQ(::mount("tmpfs", disk_.c_str(), "tmpfs", 0, ("size=" + size).c_str()), 0)
            << "mount: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
    }
    // Free space is what the disk says; the installer's own 1 GiB check is
    // passed so that the real disk decides.
    testsupport::ProcessOptions PastTheSpaceCheck() {
        return testsupport::WithEnvironment({{"TARVO_FREE_DISK_BYTES", "2000000000"}});
    }

    fs::path disk_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, APackageLargerThanTheDiskIsAFailedDownload) {
    Mount("512k");
    DownloadService service(StepPackage("out State=Success\\n"));
    const fs::path folder = disk_ / "Vantyx";
    const auto result = Install(service.Url(), folder, PastTheSpaceCheck());
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_NE(result.err.find("下载安装包失败 (23): disk full writing " +
                              (folder / "__Package_VantyxAudioEditor.exe.part").string() + "\n"),
              std::string::npos)
        << result.err;
    // Nothing of the attempt stays: a new run would not resume it.
    EXPECT_EQ(Listing(folder, {}), "");
}

TEST_F(FullDiskTest, ADiskThatFillsWhileInstallingFailsTheInstall) {
    Mount("3m");
    DownloadService service(
        testsupport::WriteScriptPackage(testsupport::NewFolder("packages") / "package.exe", R"(
for a in "$@"; do case "$a" in /D=*) dir="${a#/D=}" ;; esac; done
if ! head -c 8000000 /dev/zero > "$dir/data.bin" 2>/dev/null; then
    rm -f "$dir/data.bin"
    echo "Error=磁盘空间不足"
    exit 1
fi
echo State=Success)"));
    const fs::path folder = disk_ / "Vantyx";
    const auto result = Install(service.Url(), folder, PastTheSpaceCheck());
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("磁盘空间不足"), std::string::npos) << result.err;
    // No package; the folder's set.ini is written as the package starts.
    EXPECT_EQ(Listing(folder, {"set.ini"}), "");
}

#endif

}  // namespace
