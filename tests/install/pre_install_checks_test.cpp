/*
 * Checks the verdicts of RunPreInstallChecks and the disk figures of Utils::HardDiskManager
 * underneath it. Free space is forced through TARVO_FREE_DISK_BYTES, so a verdict turns only on
 * that number and on the folder. The running-program cases start a real child under a watched
 * executable name and keep it alive for one loop pass. Passing true as the second argument (update
 * mode) skips the process checks, so most cases are not tripped by programs left by other tests.
 * The HardDiskManager cases read the real disk, and their failure text goes to the log named by
 * TARVO_DEBUG_OUTPUT.
 */
#include "install/pre_install_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "install/child_process.h"
#include "install/find_process.h"
#include "records/hard_disk_manager.h"
#include "support/background_process.h"
#include "support/environment.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

// A process whose executable carries a given name, for as long as it lives.
class RunningProgram {
public:
    // Places a status program under the wanted name in a fresh folder and sets FIXTURE_STEPS
    // before Start, so the child can read its steps from the environment it is given. The
    // constructor returns only after FindProcess sees the name, and records a test failure if it
    // never does.
    explicit RunningProgram(const std::string& name) {
        const std::filesystem::path program = testsupport::NewFolder("running") / name;
        testsupport::PlaceStatusProgram(program);
        testsupport::SetVariable("FIXTURE_STEPS", "linger");
        child_.Start(program.string(), "");
        // The process shows under its name only once the system has set up
        // its arguments, a moment after it has been started.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Utils::FindProcess(name) != 0; })) << name;
    }
    // Ends the whole group at once and then waits for it, so a later case does not find this
    // process still under its name.
    ~RunningProgram() {
        child_.EndGroup(platform::GroupEnd::Now);
        child_.Wait();
    }

private:
    // Owns the running program; the program lives exactly as long as this object does.
    ChildProcess child_;
};

// Traces the edge: 1073741823 is one byte short of 1 GiB and is too low, 1073741824 is exactly 1
// GiB and passes, and 0 is too low. The folder exists after every case, including the low-space
// cases.
TEST(PreInstallChecks, LowSpaceThresholdIsOneGiB) {
    const std::string folder = (testsupport::NewFolder("target") / "new/Vantyx").string();
    const std::pair<const char*, PreInstallVerdict> cases[] = {
        {"1073741823", PreInstallVerdict::kLowDiskSpace},
        {"1073741824", PreInstallVerdict::kReady},
        {"0", PreInstallVerdict::kLowDiskSpace},
    };
    for (const auto& [bytes, verdict] : cases) {
        testsupport::SetVariable("TARVO_FREE_DISK_BYTES", bytes);
        // Update mode skips the process checks, which other tests' programs could trip.
        const PreInstallCheck check = RunPreInstallChecks(folder, true);
        EXPECT_EQ(check.verdict, verdict) << bytes;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    // With 5 bytes free, a message passed as the third argument replaces the default text, while
    // the caption and dialog stay fixed and the unattended exit code is 3. Without that argument
    // the message is kLowDiskSpaceText.
    testsupport::SetVariable("TARVO_FREE_DISK_BYTES", "5");
    const PreInstallCheck low = RunPreInstallChecks(folder, true, "空间不足");
    EXPECT_EQ(low.message, "空间不足");
    EXPECT_EQ(low.caption, "温馨提示");
    EXPECT_EQ(low.dialog, "MessageBox2Wnd.xml");
    EXPECT_EQ(low.UnattendedExitCode(), 3);
    EXPECT_EQ(RunPreInstallChecks(folder, true).message, kLowDiskSpaceText);
}

// Three folders that cannot be made: one under a plain file, an empty string, and a single
// 300-character name under the root. Each gets the same verdict, fixed message and dialog.
TEST(PreInstallChecks, AFolderThatCannotBeMadeIsInvalid) {
    const std::filesystem::path file = testsupport::NewFolder("f") / "plain file";
    testsupport::WriteFile(file, "x");
    for (const std::string& folder :
         {(file / "Vantyx").string(), std::string(), "/" + std::string(300, 'd')}) {
        const PreInstallCheck check = RunPreInstallChecks(folder, true);
        EXPECT_EQ(check.verdict, PreInstallVerdict::kInvalidFolder) << folder;
        EXPECT_EQ(check.message, "无效路径");
        EXPECT_EQ(check.dialog, "MessageBox2Wnd.xml");
    }
}

TEST(PreInstallChecks, RunningProgramsStopTheInstallUnlessUpdating) {
    // Two billion bytes is above the 1 GiB threshold, so only the process check can stop the
    // install.
    testsupport::SetVariable("TARVO_FREE_DISK_BYTES", "2000000000");
    const std::string folder = (testsupport::NewFolder("target") / "Vantyx").string();
    const std::pair<const char*, PreInstallVerdict> cases[] = {
        {"VantyxAudioEditor_un_asa.exe", PreInstallVerdict::kUninstallerRunning},
        {"zoviruzarivodo.exe", PreInstallVerdict::kProductRunning},
    };
    // The uninstaller's name and the product's name give different verdicts but share the message,
    // the dialog and exit code 3. Update mode passes while the same program still runs.
    for (const auto& [name, verdict] : cases) {
        RunningProgram running(name);
        const PreInstallCheck check = RunPreInstallChecks(folder, false);
        EXPECT_EQ(check.verdict, verdict) << name;
        EXPECT_EQ(check.message,
                  "安装程序检测到Vantyx音频剪辑软件\r\n正在运行，请退出程序后再安装");
        EXPECT_EQ(check.dialog, "MessageBox1Wnd.xml");
        EXPECT_EQ(check.UnattendedExitCode(), 3);
        EXPECT_TRUE(RunPreInstallChecks(folder, true).Passed()) << name;
    }
    // The last program ended with its loop pass, and a passed check gives unattended exit code 0.
    EXPECT_EQ(RunPreInstallChecks(folder, true).UnattendedExitCode(), 0);
}

TEST(HardDiskManager, AsksTheNearestExistingFolder) {
    // With the forced figure removed, the real disk is asked. The path does not exist yet, and the
    // check still succeeds.
    testsupport::UnsetVariable("TARVO_FREE_DISK_BYTES");
    Utils::HardDiskManager disk;
    ASSERT_TRUE(disk.CheckFreeSpace((testsupport::NewFolder("d") / "not/yet/there").string()));
    EXPECT_GT(disk.m_TotalBytes, 0u);
    EXPECT_GE(disk.m_TotalFreeBytes, disk.m_FreeBytesAvailable);
    // Whatever the disk, total >= total free >= available to the caller.
    EXPECT_GE(disk.m_TotalBytes, disk.m_TotalFreeBytes);
}

// An empty path fails, leaves every figure at 0, and logs the function tag followed by the system
// error code at the end of the line.
TEST(HardDiskManager, AFailedCheckKeepsTheFiguresAndLogsTheCode) {
    const std::filesystem::path log = testsupport::NewFolder("log") / "debug.log";
    testsupport::SetVariable("TARVO_DEBUG_OUTPUT", log);
    Utils::HardDiskManager disk;
    EXPECT_FALSE(disk.CheckFreeSpace(""));
    EXPECT_EQ(disk.m_FreeBytesAvailable, 0u);
    EXPECT_EQ(disk.FreeGiB(), 0.0);
    const std::string logged = testsupport::ReadFile(log);
    EXPECT_NE(logged.find("(Utils::HardDiskManager::CheckFreeSpace)<"), std::string::npos)
        << logged;
    // The system's code for a folder that is not there.
#ifdef _WIN32
    const std::string code = "3";  // ERROR_PATH_NOT_FOUND
#else
    const std::string code = "2";  // ENOENT
#endif
    EXPECT_TRUE(logged.ends_with(">: HardDiskManager::CheckFreeSpace FAIL code=" + code + "\n"))
        << logged;
}

}  // namespace
