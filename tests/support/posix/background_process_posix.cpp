/*
 * Runs a BackgroundProcess on POSIX with fork and execvpe, taking standard input from /dev/null
 * and writing output and error to files in a background folder. Wait, HasEnded, Kill and the
 * destructor share exitCode_, which stays -1 until waitpid reaps the child. Once it is set, no
 * call signals or waits on the pid again, since a reaped pid may belong to another process.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/background_process.h"
#include "support/test_folder.h"

namespace testsupport {

struct BackgroundProcess::Native {
    pid_t pid = -1;
};

namespace {

// A normal exit gives its own code, and death by a signal gives 128 plus the signal: SIGKILL (9)
// gives 137.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const ProcessOptions& options)
    : native_(std::make_unique<Native>()) {
    const std::filesystem::path folder = NewFolder("background");
    outPath_ = folder / "stdout";
    errPath_ = folder / "stderr";
    // The copies give mutable strings, because exec takes char* arrays, each ended by a null
    // pointer.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argPointers, envPointers;
    for (auto& a : args) argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    for (auto& e : env) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    // O_CLOEXEC keeps these descriptors out of other programs. dup2 in the child makes copies at
    // 0, 1 and 2 without that flag, so only those copies survive exec.
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // If fork fails, pid is -1, and Kill, Wait, HasEnded and the destructor then treat a pid of 0
    // or less as nothing to kill or wait for.
    native_->pid = ::fork();
    if (native_->pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // A failed chdir ends the child with 126 and a failed exec with 127, and Wait reports
        // these codes.
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
}

BackgroundProcess::~BackgroundProcess() {
    // Only a child that was never reaped is killed and reaped here, so no zombie is left behind.
    if (exitCode_ < 0 && native_->pid > 0) {
        Kill();
        Wait();
    }
}

int BackgroundProcess::Pid() const {
    return native_->pid;
}

void BackgroundProcess::Kill() {
    if (exitCode_ < 0 && native_->pid > 0) ::kill(native_->pid, SIGKILL);
}

int BackgroundProcess::Wait(std::chrono::seconds timeout) {
    const pid_t pid = native_->pid;
    if (exitCode_ >= 0 || pid <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // Polls every 20 ms. Past the deadline it kills the child and then waits without WNOHANG,
    // which returns once the killed child is reaped.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    exitCode_ = ExitCode(status);
    return exitCode_;
}

std::string BackgroundProcess::Out() const {
    return ReadFile(outPath_);
}
std::string BackgroundProcess::Err() const {
    return ReadFile(errPath_);
}

bool BackgroundProcess::HasEnded() {
    const pid_t pid = native_->pid;
    if (exitCode_ >= 0 || pid <= 0) return true;
    int status = 0;
    // Returns false while the child runs. A successful reap stores the exit code, because the pid
    // cannot be waited for again.
    if (::waitpid(pid, &status, WNOHANG) != pid) return false;
    exitCode_ = ExitCode(status);
    return true;
}

}  // namespace testsupport
