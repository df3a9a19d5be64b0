// Setup packages and uninstallers that misbehave, one case per fault, run as
// real child processes: each run ends with the right events, never hangs,
// and leaves no process of the package's behind unless the package ended
// normally and chose to leave it.

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <fstream>
#include <thread>

#include "event_recorder.h"
#include "fixture_program.h"
#include "install/installer.h"
#include "install/uninstaller.h"
#include "support/environment.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

using namespace std::chrono_literals;

const RecordedEvent kStart{IST_CODE_START, 0, ""};
const RecordedEvent kProgress0{IST_CODE_PROGRESS, 0, ""};
const RecordedEvent kSilentEnd{IST_CODE_SUCCESS, 1, ""};
const std::string kFffd = "\xEF\xBF\xBD";
// How long a package may run on after its final line, in these tests.
constexpr auto kLinger = 300ms;

using Pid = long;

#ifdef _WIN32
bool IsRunning(Pid pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

void Kill(Pid pid) {
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return;
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
}
#else
// Whether a process runs (a zombie does not).
bool IsRunning(Pid pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

void Kill(Pid pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}
#endif

// Whether the steps end the program by a signal, which Windows does not
// have: there the program ends itself with an exit code instead, a normal
// end, so what it left running stays and its verdict is not a signal's.
bool DiesBySignal(const std::string& steps) {
#ifdef _WIN32
    return steps.find("\nkill ") != std::string::npos || steps.starts_with("kill ");
#else
    (void)steps;
    return false;
#endif
}

// Waits until the process has gone; a killed process takes a moment to die.
bool HasGone(Pid pid) {
    for (int look = 0; look < 500 && IsRunning(pid); ++look) std::this_thread::sleep_for(10ms);
    return !IsRunning(pid);
}

class PackageFaults : public ::testing::Test {
protected:
    // Runs the stand-in program with the steps to its end through a runner;
    // the ids of the processes it made go to pids_.
    template <typename Runner>
    std::vector<RecordedEvent> Run(const std::string& steps, const std::string& programName) {
        const std::filesystem::path folder = testsupport::NewFolder("faults");
        const std::filesystem::path program = folder / programName;
        PlaceFixtureProgram(program);
        const std::filesystem::path pidFile = folder / "pids";
        testsupport::SetVariable("FIXTURE_STEPS", steps);
        testsupport::SetVariable("FIXTURE_PIDS", pidFile);
        testsupport::UnsetVariable("FIXTURE_ARGS");
        EventRecorder recorder;
        {
            std::unique_ptr<Runner> runner = Make<Runner>(recorder.Callback(), program.string());
            runner->SetLingerLimit(kLinger);
            runner->Start();
        }  // waits for the run
        pids_.clear();
        std::ifstream in(pidFile);
        for (Pid pid; in >> pid;) pids_.push_back(pid);
        return recorder.Events();
    }

    template <typename Runner>
    static std::unique_ptr<Runner> Make(EventCallback callback, const std::string& program) {
        if constexpr (std::is_same_v<Runner, CInstaller>) {
            return std::make_unique<CInstaller>(callback, "\"" + program + "\"", "/target", true,
                                                true, true);
        } else {
            return std::make_unique<CUninstaller>(callback, program, "/old");
        }
    }

    // Ends the processes a package left running on purpose.
    void TearDown() override {
        for (const Pid pid : leftRunning_) Kill(pid);
        leftRunning_.clear();
    }

    std::vector<Pid> pids_;  // the program's own id first, then its grandchild's
    std::vector<Pid> leftRunning_;
};

struct FaultCase {
    const char* name;
    std::string steps;
    std::vector<RecordedEvent> events;
    bool grandchildStays = false;  // the package ended normally and left it
};

// A line of filler that reaches exactly to the end of the first 1024-byte
// read and leaves the last two bytes of the character "音" to the next.
std::string SplitCharacterFiller() {
    return "#" + std::string(1022, 'x') + "\\351\\237\\263\\n";
}

TEST_F(PackageFaults, PackageRunsEndWithTheirVerdict) {
    const std::string failText = "安装包安装失败";
    const FaultCase cases[] = {
        {"error after a character split across reads",
         testsupport::InUtf8("block " + SplitCharacterFiller() + "Error=磁盘已满\\n"),
         {kStart, kProgress0, {IST_CODE_FAIL, 1000, "磁盘已满"}}},
        {"invalid UTF-8 costs only its own bytes",
         "out Encode=UTF8\\n\npause\nblock Message=a\\377b\\nError=bad\\300\\n",
         {kStart,
          kProgress0,
          {IST_INFO_MESSAGE, 0, "a" + kFffd + "b"},
          {IST_CODE_FAIL, 1000, "bad" + kFffd}}},
        {"GBK, and bytes GBK does not know",
         "out Encode=936\\n\npause\nblock Message=\\322\\364\\306\\265\\nError=\\377\\322\\364\\n",
         {kStart, kProgress0, {IST_INFO_MESSAGE, 0, "音频"}, {IST_CODE_FAIL, 1000, kFffd + "音"}}},
        {"a flood without a line break, then a final line",
         "line-flood 300000\nout \\nState=Fail\\n",
         {kStart, kProgress0, {IST_CODE_FAIL, 0, failText}}},
        {"a flood without a line break to the end",
         "line-flood 300000",
         {kStart, kProgress0, kSilentEnd}},
        {"never ends after success",
         "out State=Success\\n\nlinger",
         {kStart, kProgress0, {IST_CODE_SUCCESS, 0, ""}}},
        {"never ends after an error",
         "out Error=x\\n\nlinger",
         {kStart, kProgress0, {IST_CODE_FAIL, 1000, "x"}}},
        {"a grandchild holds the pipes after success",
         "grandchild\nout State=Success\\n",
         {kStart, kProgress0, {IST_CODE_SUCCESS, 0, ""}},
         true},
        {"a grandchild holds the pipes, no final line",
         "grandchild\nout Progress=0.5\\n",
         {kStart, kProgress0, {IST_CODE_PROGRESS, 0.5, ""}, kSilentEnd},
         true},
        {"dies by a signal in the middle of an error line",
         "grandchild\nout Progress=0.5\\nError=disk fu\nkill KILL",
         {kStart, kProgress0, {IST_CODE_PROGRESS, 0.5, ""}, {IST_CODE_FAIL, 1000, "disk fu"}}},
        {"dies by a signal in the middle of a line",
         "grandchild\nout Progress=0.5\\nMessage=ha\nkill KILL",
         {kStart,
          kProgress0,
          {IST_CODE_PROGRESS, 0.5, ""},
          {IST_INFO_MESSAGE, 0, "ha"},
          {IST_CODE_FAIL, 2, "安装包异常终止（SIGKILL）"}}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (DiesBySignal(c.steps)) continue;
        EXPECT_EQ(Run<CInstaller>(c.steps, "__Package_VantyxAudioEditor.exe"), c.events);
        ASSERT_FALSE(pids_.empty());
        EXPECT_TRUE(HasGone(pids_.front()));
        for (size_t i = 1; i < pids_.size(); ++i) {
            if (c.grandchildStays) {
                EXPECT_TRUE(IsRunning(pids_[i])) << "grandchild " << pids_[i];
                leftRunning_.push_back(pids_[i]);
            } else {
                EXPECT_TRUE(HasGone(pids_[i])) << "grandchild " << pids_[i];
            }
        }
        TearDown();
    }
}

TEST_F(PackageFaults, RemovalRunsEndWithTheirVerdict) {
    const RecordedEvent begin{UNIST_CODE_PROGRESS, 0, ""};
    const FaultCase cases[] = {
        {"error after a character split across reads",
         testsupport::InUtf8("block " + SplitCharacterFiller() + "Error=文件被占用\\n"),
         {begin, {UNIST_CODE_ERROR, 0, "文件被占用"}}},
        {"never ends after success",
         "out State=Success\\n\nlinger",
         {begin, {UNIST_CODE_SUCCESS, 0, ""}}},
        {"dies by a signal in the middle of a line",
         "grandchild\nout Progress=0.5\\nProgr\nkill TERM",
         {begin,
          {UNIST_CODE_PROGRESS, 0.5, ""},
          {UNIST_CODE_FAIL, 2, "卸载程序异常终止（SIGTERM）"}}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (DiesBySignal(c.steps)) continue;
        EXPECT_EQ(Run<CUninstaller>(c.steps, "VantyxAudioEditor_un_asa.exe"), c.events);
        for (const Pid pid : pids_) EXPECT_TRUE(HasGone(pid)) << pid;
        TearDown();
    }
}

}  // namespace
