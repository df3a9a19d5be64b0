/*
 * Starts, watches and ends child processes on POSIX. SpawnProcess makes the program file
 * executable and builds a null-terminated argument array. It then uses posix_spawn to start the
 * child as the leader of a new process group, with the requested pipe ends duplicated onto
 * descriptors 0–2. PollProcessExit looks at the child's end without reaping it, so its id and
 * group stay valid for OpenProcessExitHandle and EndProcessGroup. WaitProcessExit then blocks and
 * reaps the child, after which the system may reuse its id.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The process's current environment, passed unchanged to each spawned child.
extern char** environ;

namespace platform {
namespace {

// Gives execute permission to whoever may read the file, as a downloaded
// program arrives without it. A link is not followed: what it points to is
// not ours to change.
void MakeExecutable(const std::string& path) {
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from blocking on
    // a FIFO or device. Working through the descriptor means the file that is checked is the same
    // one that is changed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A failure here is silent; the spawn that follows still runs and reports its own error.
    if (fd < 0) return;
    struct stat info {};
    // Only a regular file that lacks the owner's execute bit is touched, so a file that is already
    // executable keeps its mode.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) == 0) {
        mode_t mode = info.st_mode | S_IXUSR;
        // Example: mode 0644 becomes 0744 with the owner bit, then 0755 through the group and
        // other read bits; mode 0600 becomes 0700.
        if ((mode & S_IRGRP) != 0) mode |= S_IXGRP;
        if ((mode & S_IROTH) != 0) mode |= S_IXOTH;
        ::fchmod(fd, mode & 07777);
    }
    ::close(fd);
}

// Turns a waitpid status into a ProcessExit: a death by signal gives the signal number, a normal
// exit gives its status, and any other status gives code 0.
ProcessExit FromStatus(int status) {
    if (WIFSIGNALED(status)) return ProcessExit{true, WTERMSIG(status)};
    return ProcessExit{false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

}  // namespace

ProcessId SpawnProcess(const std::vector<std::string>& argv, const ChildStdio& stdio,
                       std::string* error) {
    // An empty argv or an empty program path fails before anything is touched; 0 is returned
    // because it is never a child's id.
    if (argv.empty() || argv.front().empty()) {
        if (error != nullptr) *error = "no program";
        return 0;
    }
    MakeExecutable(argv.front());

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // The argument list must end with a null pointer. The entries point into argv's own strings,
    // which live until the call returns.
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means the child's own pid, so the child leads a new group. EndProcessGroup can then
    // reach it and everything it starts with kill(-pid).
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The array index is the target descriptor: input goes to 0, output to 1 and error to 2. A
    // slot left at kNoPipeHandle leaves the child with our own descriptor.
    const PipeHandle handles[3] = {stdio.input, stdio.output, stdio.error};
    for (int target = 0; target < 3; ++target) {
        if (handles[target] != kNoPipeHandle) {
            posix_spawn_file_actions_adddup2(&actions, handles[target], target);
        }
    }
    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the program is named by its path.
    const int failure =
        ::posix_spawn(&child, argv.front().c_str(), &actions, &attributes, args.data(), environ);
    // Both spawn objects are freed whether or not the spawn worked, since they are not needed
    // after the call.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        // posix_spawn returns the error number rather than setting errno, hence strerror(failure).
        if (error != nullptr) *error = ::strerror(failure);
        return 0;
    }
    return static_cast<ProcessId>(child);
}

std::optional<ProcessExit> PollProcessExit(ProcessId process) {
    siginfo_t info{};
    int done;
    do {
        // WNOHANG returns at once and WNOWAIT leaves the child waitable. The loop retries only
        // when a signal interrupted the call.
        done = ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (done < 0 && errno == EINTR);
    if (done < 0) return ProcessExit{};  // not our child any more: nothing to wait for
    // info was zeroed, and with WNOHANG waitid leaves si_pid at 0 while the child has not ended.
    if (info.si_pid == 0) return std::nullopt;
    // For CLD_EXITED, si_status is the exit status; for a death by signal it is the signal number,
    // so both map onto ProcessExit's code.
    if (info.si_code == CLD_EXITED) return ProcessExit{false, info.si_status};
    return ProcessExit{true, info.si_status};
}

PipeHandle OpenProcessExitHandle(ProcessId process) {
    // Not inherited by the children started later (the kernel sets close-on-exec).
    const long handle = ::syscall(SYS_pidfd_open, static_cast<pid_t>(process), 0);
    // A negative result, for a pid that does not exist or a kernel without pidfd_open, becomes
    // kNoPipeHandle.
    return handle < 0 ? kNoPipeHandle : static_cast<PipeHandle>(handle);
}

ProcessExit WaitProcessExit(ProcessId process) {
    int status = 0;
    pid_t done;
    do {
        // Blocks until the child ends and reaps it. The loop retries only on EINTR.
        done = ::waitpid(process, &status, 0);
    } while (done < 0 && errno == EINTR);
    // Any other waitpid failure, such as ECHILD for a child already reaped, gives a default
    // ProcessExit: not signalled, code 0.
    if (done < 0) return ProcessExit{};
    return FromStatus(status);
}

void EndProcessGroup(ProcessId leader, GroupEnd how) {
    // Negating a positive id makes kill signal the whole group. A leader of 0 would become
    // kill(0), which targets our own group, so it is skipped.
    if (leader > 0) ::kill(-leader, how == GroupEnd::Now ? SIGKILL : SIGTERM);
}

std::string SignalName(int signal) {
    // sigabbrev_np gives the name without its "SIG" prefix ("KILL" for 9), or null for a number it
    // does not know.
    const char* abbreviation = ::sigabbrev_np(signal);
    if (abbreviation == nullptr) return "signal " + std::to_string(signal);
    return std::string("SIG") + abbreviation;
}

}  // namespace platform
