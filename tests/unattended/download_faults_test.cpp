// The installer program, unattended, against download servers that
// misbehave: it ends with the download failure's exit code instead of
// waiting, never runs a package that did not arrive whole, leaves nothing of a
// failed download in the target folder, and finishes after being killed
// mid-download and started again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/background_process.h"
#include "support/download_service.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using testsupport::BackgroundProcess;
using testsupport::DownloadService;
using testsupport::WriteFile;

constexpr int kExitInstalled = 0;
constexpr int kExitDownloadFailed = 2;

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DownloadFaultsTest : public testing::Test {
protected:
    // A setup package that leaves a mark when it runs, padded to `size`
    // bytes: a package cut anywhere after its steps still runs.
    fs::path MarkingPackage(long long size) {
        return testsupport::WriteStepPackage(testsupport::NewFolder("packages") / "marking.exe",
                                             "mark " + mark_.string() + "\nout State=Success\\n",
                                             size);
    }

    testsupport::ProcessResult Install(int type, const DownloadService& service,
                                       const fs::path& folder,
                                       std::map<std::string, std::string> environment = {}) {
        testsupport::ProcessOptions options;
        options.environment = std::move(environment);
        return testsupport::RunProcess(
            {VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + service.Url(),
             "-downloadtype=" + std::to_string(type), "-installdir=" + folder.string()},
            options);
    }

    fs::path root_ = testsupport::NewFolder("install");
    fs::path mark_ = root_ / "package-ran";
#ifndef _WIN32
    // The installer's private temporary folder (the test's runtime folder is
    // private).
    fs::path privateTemp_ = testsupport::Root() / "runtime" / "~TarvoTemp.92482B06FB471E17";
#endif
};

// A download that fails for good leaves no file of it behind: no package, no
// temporary or part file that no later run would resume.
TEST_F(DownloadFaultsTest, AFailedDownloadLeavesNothingInTheFolder) {
    // Every body is cut, and a resume gets the whole body again.
    const fs::path package = MarkingPackage(1100 * 1024);
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        fs::remove(mark_);
        DownloadService service(package,
                                {"--drop-after", "300000", "--drop-times", "0", "--ignore-range"});
        const fs::path folder = root_ / ("type" + std::to_string(type));
        const auto result = Install(type, service, folder);
        EXPECT_EQ(result.exitCode, kExitDownloadFailed) << result.out << result.err;
        EXPECT_THAT(FileNames(folder), IsEmpty());
        EXPECT_FALSE(fs::exists(mark_));
    }
}

// A server that takes the connection and never answers is tried again and
// given up on.
TEST_F(DownloadFaultsTest, AServerThatNeverAnswersIsGivenUp) {
    const fs::path package = MarkingPackage(1100 * 1024);
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        DownloadService service(package, {"--stall-before-status"});
        const fs::path folder = root_ / ("type" + std::to_string(type));
        const auto result = Install(type, service, folder, {{"TARVO_STALL_SECONDS", "0.3"}});
        EXPECT_EQ(result.exitCode, kExitDownloadFailed) << result.out << result.err;
        EXPECT_THAT(FileNames(folder), IsEmpty());
        // The single-stream downloader tries six times before it gives up.
        if (type == 1) {
            EXPECT_EQ(service.Requests("HEAD").size(), 6u);
        }
    }
}

// A body cut short that looks complete (no length, no digest folder) is
// never taken for the package; the cut-short bytes never run.
TEST_F(DownloadFaultsTest, ACutShortBodyIsNeverInstalled) {
    const fs::path package = MarkingPackage(1100 * 1024);
    struct Case {
        int type;
        std::vector<std::string> faults;
    };
    const std::vector<std::string> cut = {"--drop-after",   "500000",   "--drop-times", "0",
                                          "--ignore-range", "--folder", "downloads"};
    std::vector<std::string> withoutLength = cut;
    withoutLength.push_back("--get-no-length");
    const Case cases[] = {{1, withoutLength}, {2, cut}, {3, withoutLength}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        fs::remove(mark_);
        DownloadService service(package, c.faults);
        const fs::path folder = root_ / ("type" + std::to_string(c.type));
        const auto result = Install(c.type, service, folder);
        EXPECT_EQ(result.exitCode, kExitDownloadFailed) << result.out << result.err;
        EXPECT_FALSE(fs::exists(mark_));
        EXPECT_THAT(FileNames(folder), IsEmpty());
    }
}

// The segmented downloader takes the whole body of a server that ignores
// Range as the answer to its first range.
TEST_F(DownloadFaultsTest, ASegmentedDownloadFromAServerThatIgnoresRange) {
    DownloadService service(MarkingPackage(2 * 1048576), {"--ignore-range"});
    const auto result = Install(3, service, root_ / "target");
    EXPECT_EQ(result.exitCode, kExitInstalled) << result.out << result.err;
    EXPECT_TRUE(fs::exists(mark_));
}

// Killed with SIGKILL in the middle of the download and started again, the
// installer finishes with the exact package: the demo product installs and
// its files are whole.
TEST_F(DownloadFaultsTest, KilledMidDownloadAndStartedAgainItFinishes) {
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        const fs::path folder = root_ / ("type" + std::to_string(type));
        DownloadService slow(VANTYX_DEMO_PACKAGE, {"--rate", "300000"});
        {
            BackgroundProcess first({VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + slow.Url(),
                                     "-downloadtype=" + std::to_string(type),
                                     "-installdir=" + folder.string()});
            ASSERT_TRUE(first.WaitForOutput("progress")) << first.Err();
            first.Kill();
            EXPECT_EQ(first.Wait(), 128 + 9);
        }
        EXPECT_THAT(FileNames(folder), ::testing::Not(IsEmpty()));

        DownloadService service(VANTYX_DEMO_PACKAGE);
        const auto result = Install(type, service, folder);
        ASSERT_EQ(result.exitCode, kExitInstalled) << result.out << result.err;
#ifdef _WIN32
        const char* uninstaller = "uninst.exe";
#else
        const char* uninstaller = "uninst.ep";
#endif
        for (const char* file : {"zoviruzarivodo.exe", uninstaller, "samples/vantyx-demo.wav"}) {
            EXPECT_TRUE(fs::exists(folder / file)) << file;
        }
        EXPECT_EQ(
            testsupport::ReadFile(folder / "samples/vantyx-demo.wav"),
            testsupport::ReadFile(fs::path(VANTYX_DEMO_PACKAGE).parent_path() / "vantyx-demo.wav"));
        EXPECT_FALSE(fs::exists(folder / "__Package_VantyxAudioEditor.exe"));
        for (const char* leftover : {".part", "_0", "_1"}) {
            EXPECT_FALSE(
                fs::exists(folder / (std::string("__Package_VantyxAudioEditor.exe") + leftover)))
                << leftover;
        }
    }
}

#ifndef _WIN32
// The Windows programs are static and load no module from memory.

// The installer carries its download engine and loads it from memory. Where
// the kernel refuses in-memory files it writes the engine to its private
// temporary folder instead, and removes it again once it is loaded.
TEST_F(DownloadFaultsTest, WithoutInMemoryFilesTheEngineComesThroughThePrivateFolder) {
    DownloadService service(MarkingPackage(1100 * 1024));
    const auto result = testsupport::RunProcess({VANTYX_WITHOUT_MEMFD, VANTYX_INSTALLER,
                                                 "-silent=true", "-downloadurl=" + service.Url(),
                                                 "-installdir=" + (root_ / "target").string()});
    EXPECT_EQ(result.exitCode, kExitInstalled) << result.out << result.err;
    EXPECT_TRUE(fs::exists(mark_));
    EXPECT_TRUE(fs::is_directory(privateTemp_));
    EXPECT_THAT(FileNames(privateTemp_), IsEmpty());
}

// Without in-memory files and without a private temporary folder (a file holds
// its name) the engine cannot be loaded: the installer fails with the loader's
// reason, also when a package key is pinned (which then cannot be decoded,
// and the key is not to blame), fetches nothing and leaves nothing behind.
TEST_F(DownloadFaultsTest, WhenTheEngineCannotBeLoadedTheInstallerGivesTheLoadersReason) {
    WriteFile(privateTemp_, "");
    DownloadService service(MarkingPackage(1100 * 1024));
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"no key", {}},
        {"pinned key",
         {"-packagepublickey=RWTltA8buhYdpDY46c4EY+B2sUmXzK434yLl2mfXixl/9xYwN6kONhOc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / "target";
        std::vector<std::string> command = {VANTYX_WITHOUT_MEMFD, VANTYX_INSTALLER, "-silent=true",
                                            "-downloadurl=" + service.Url(),
                                            "-installdir=" + folder.string()};
        command.insert(command.end(), c.options.begin(), c.options.end());
        const auto result = testsupport::RunProcess(command);
        EXPECT_EQ(result.exitCode, kExitDownloadFailed) << result.out << result.err;
        EXPECT_THAT(result.err, ::testing::HasSubstr("the download engine could not be loaded"));
        EXPECT_THAT(result.err, ::testing::HasSubstr("memfd_create"));
        EXPECT_THAT(result.err, ::testing::Not(::testing::HasSubstr("does not decode")));
        EXPECT_FALSE(fs::exists(mark_));
        EXPECT_THAT(FileNames(folder), IsEmpty());
    }
    EXPECT_THAT(service.Requests(), IsEmpty());
    EXPECT_TRUE(fs::is_regular_file(privateTemp_));
}

#endif

}  // namespace
