// The orchestrator in-process: the chain of removal, download and package run
// with a real download service, a real uninstaller and a real package.

#include "install/download_installer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/installer_config.h"
#include "download/downloader_factory.h"
#include "event_recorder.h"
#include "install/find_process.h"
#include "install/pre_install_checks.h"
#include "support/background_process.h"
#include "support/download_service.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;

// A step package of at least 1 MiB, as the download engine wants packages.
fs::path Script(const fs::path& path, const std::string& steps) {
    return testsupport::WriteStepPackage(path, steps);
}

// A program named like the product that runs until it is ended.
fs::path RunningProductProgram(const fs::path& folder) {
    // Named kProductExecutableName so that FindProcess on that name finds it, which is how the
    // update-mode tests see a running product.
    return Script(folder / kProductExecutableName, "linger");
}

// Each test gets a fresh root, an install folder whose name has a blank, a package that prints
// progress and success, and an EventRecorder whose callback the orchestrator reports through.
class DownloadInstallerTest : public testing::Test {
protected:
    // Downloaders outlive their orchestrators; a program that ends waits for
    // their threads, and so does each test.
    void TearDown() override { WaitForDownloaders(); }

    // Starts a chain into folder_ with the given recorded uninstaller.
    void Start(CDownloadInstaller& orchestrator, const std::string& url,
               const fs::path& uninstaller) {
        // Every test passes the same flag values, so only the URL and the uninstaller vary between
        // tests.
        orchestrator.SetInstallParams(url, uninstaller.parent_path().string(), uninstaller.string(),
                                      folder_.string(), true, true, false, false, "");
        orchestrator.Start();
    }
    // Where each code first came.
    size_t PositionOf(int32_t code) {
        const auto codes = recorder_.Codes();
        // Returns codes.size() for a code that never came, which counts as later than any code
        // that did.
        return static_cast<size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    }

    // Members initialise in declaration order, so root_ exists before folder_ and package_ are
    // built from it.
    fs::path root_ = testsupport::NewFolder("chain");
    fs::path folder_ = root_ / "Vantyx Audio";
    fs::path package_ = Script(root_ / "package.exe", "out Progress=0.5\\nState=Success\\n");
    EventRecorder recorder_;
};

TEST_F(DownloadInstallerTest, PackagePathIsInTheInstallFolder) {
#ifdef _WIN32
    EXPECT_EQ(CDownloadInstaller::PackagePathFor("C:\\Vantyx"),
              "C:\\Vantyx\\__Package_VantyxAudioEditor.exe");
#else
    EXPECT_EQ(CDownloadInstaller::PackagePathFor("/opt/Vantyx"),
              "/opt/Vantyx/__Package_VantyxAudioEditor.exe");
#endif
}

TEST_F(DownloadInstallerTest, RemovesTheOldVersionBeforeDownloading) {
    testsupport::DownloadService service(package_);
    const fs::path uninstaller =
        Script(root_ / "old" / "uninst.ep", "out Progress=0.5\\n\nout State=Success\\n");
    {
        // The block ends the orchestrator before the codes are read, so every event it sends is
        // already recorded.
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        Start(orchestrator, service.Url(), uninstaller);
        // Any ending code stops the wait, so a failure ends it too and the checks below report it.
        ASSERT_TRUE(recorder_.WaitFor({IST_CODE_SUCCESS, IST_CODE_FAIL, DL_CODE_FAIL}));
    }  // waits for the package runner, which deletes the package after its last event

    const auto codes = recorder_.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), UNIST_CODE_PROGRESS);
    // Removal must succeed before the download starts, and the download must finish before the
    // package runs.
    EXPECT_LT(PositionOf(UNIST_CODE_SUCCESS), PositionOf(DL_CODE_START));
    EXPECT_LT(PositionOf(DL_CODE_SUCCESS), PositionOf(IST_CODE_START));
    EXPECT_LT(PositionOf(IST_CODE_START), PositionOf(IST_CODE_SUCCESS));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UNIST_CODE_START), 0);
    EXPECT_FALSE(fs::exists(CDownloadInstaller::PackagePathFor(folder_.string())));
}

TEST_F(DownloadInstallerTest, AFailedRemovalStartsNoDownload) {
    testsupport::DownloadService service(package_);
    // The uninstaller reports an error instead of success.
    const fs::path uninstaller = Script(root_ / "old" / "uninst.ep", "out Error=busy\\n");
    {
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        Start(orchestrator, service.Url(), uninstaller);
        ASSERT_TRUE(recorder_.WaitFor({UNIST_CODE_ERROR, UNIST_CODE_FAIL}));
    }  // waits for the remover
    const auto codes = recorder_.Codes();
    // The error ends the chain: no download code follows, and the service saw no request.
    EXPECT_EQ(codes, (std::vector<int32_t>{UNIST_CODE_PROGRESS, UNIST_CODE_ERROR}));
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(DownloadInstallerTest, AFailedDownloadDeletesThePackageFile) {
    testsupport::DownloadService service(package_, {"--status", "404", "--status-get-only"});
    fs::create_directories(folder_);
    // A file at the package path before the chain starts must also be gone after the failed
    // download.
    const std::string stale = CDownloadInstaller::PackagePathFor(folder_.string());
    testsupport::WriteFile(stale, "left from an earlier attempt");
    {
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        Start(orchestrator, service.Url(), root_ / "no uninstaller");
        ASSERT_TRUE(recorder_.WaitFor({DL_CODE_FAIL}, std::chrono::seconds(60)));
        // No uninstaller exists at that path, so the chain goes straight to downloading.
        EXPECT_EQ(recorder_.Codes().front(), DL_CODE_START);
    }
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(DownloadInstallerTest, AFurtherStartWhileAChainRunsIsIgnored) {
    // The service sends at a limited rate, so the download is still running when the second Start
    // comes.
    testsupport::DownloadService slow(package_, {"--rate", "400000"});
    CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
    Start(orchestrator, slow.Url(), root_ / "no uninstaller");
    // Progress shows the chain is in its download step before the second Start.
    ASSERT_TRUE(recorder_.WaitFor({DL_CODE_PROGRESS}));

    // Returns at once instead of waiting for the running download.
    EXPECT_FALSE(orchestrator.Start());
    EXPECT_TRUE(orchestrator.IsRunning());
    const auto codes = recorder_.Codes();
    // No success yet, so the refused Start really came while the first download ran.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), DL_CODE_SUCCESS), 0);

    ASSERT_TRUE(recorder_.WaitFor({IST_CODE_SUCCESS, IST_CODE_FAIL, DL_CODE_FAIL},
                                  std::chrono::seconds(60)));
    const auto all = recorder_.Codes();
    // One download start and one install success over the whole run, so the refused Start left no
    // second chain behind.
    EXPECT_EQ(std::count(all.begin(), all.end(), DL_CODE_START), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), IST_CODE_SUCCESS), 1);
    EXPECT_FALSE(orchestrator.IsRunning());
}

TEST_F(DownloadInstallerTest, UpdateModeWaitsForTheProductWithoutHoldingTheCaller) {
    const fs::path product = RunningProductProgram(root_ / "bin");
    auto running = std::make_unique<testsupport::BackgroundProcess>(
        std::vector<std::string>{product.string()});
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return Utils::FindProcess(kProductExecutableName) != 0; }));

    testsupport::DownloadService service(package_);
    const fs::path uninstaller = Script(root_ / "old" / "uninst.ep", "out State=Success\\n");
    // Turns on update mode in the shared configuration, which is turned off again after the
    // orchestrator block.
    InstallerConfig().m_InsNew = true;
    {
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        Start(orchestrator, service.Url(), uninstaller);  // returns although the product runs
        // Nothing is reported while the product process is found running.
        EXPECT_TRUE(recorder_.Codes().empty());

        // Once FindProcess no longer sees the product, the chain goes on with the removal.
        running.reset();  // the product exits; the removal follows, then the rest
        ASSERT_TRUE(recorder_.WaitFor({IST_CODE_SUCCESS, IST_CODE_FAIL, DL_CODE_FAIL}));
        EXPECT_EQ(recorder_.Codes().front(), UNIST_CODE_PROGRESS);
    }
    InstallerConfig().m_InsNew = false;
}

TEST_F(DownloadInstallerTest, AnUpdateModeWaitEndsWithTheOrchestrator) {
    const fs::path product = RunningProductProgram(root_ / "bin");
    testsupport::BackgroundProcess running({product.string()});
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return Utils::FindProcess(kProductExecutableName) != 0; }));

    const fs::path uninstaller = Script(root_ / "old" / "uninst.ep", "out State=Success\\n");
    InstallerConfig().m_InsNew = true;
    {
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        // The chain never gets past the product wait here, so this loopback URL is never
        // requested.
        Start(orchestrator, "http://127.0.0.1:9/never", uninstaller);
    }  // gives up the wait instead of hanging
    InstallerConfig().m_InsNew = false;
    // The orchestrator's end stopped the wait before any event was sent.
    EXPECT_TRUE(recorder_.Codes().empty());
}

TEST_F(DownloadInstallerTest, ARemovalThatFailsLateStopsTheDownloadItStarted) {
    testsupport::DownloadService slow(package_, {"--rate", "300000"});
    // Reports success, which starts the download, then an error.
    const fs::path uninstaller =
        Script(root_ / "old" / "uninst.ep", "out State=Success\\n\nsleep 1\nout Error=busy\\n");
    {
        CDownloadInstaller orchestrator(recorder_.Callback(), "", "", "", true, true, true);
        Start(orchestrator, slow.Url(), uninstaller);
        ASSERT_TRUE(recorder_.WaitFor({UNIST_CODE_ERROR}));
        // The orchestrator no longer runs once the error has been passed on.
        EXPECT_FALSE(orchestrator.IsRunning());
        // The download stopped before the error was passed on: nothing follows it.
        const auto codes = recorder_.Codes();
        EXPECT_EQ(codes.back(), UNIST_CODE_ERROR);
        EXPECT_LT(PositionOf(UNIST_CODE_SUCCESS), PositionOf(DL_CODE_START));
        EXPECT_EQ(std::count(codes.begin(), codes.end(), DL_CODE_SUCCESS), 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), IST_CODE_START), 0);
    }
    // is_empty requires folder_ to exist; it must hold nothing from the stopped download.
    EXPECT_TRUE(fs::is_empty(folder_)) << "files of the stopped download were left";
}

}  // namespace
