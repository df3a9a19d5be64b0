#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pipe.h"

namespace platform {

using ProcessId = int32_t;

// The pipe ends a child gets as its standard input, output and error.
struct ChildStdio {
    PipeHandle input = kNoPipeHandle;
    PipeHandle output = kNoPipeHandle;
    PipeHandle error = kNoPipeHandle;
};

// How a child ended.
struct ProcessExit {
    bool signalled = false;  // killed by a signal rather than exiting
    int code = 0;            // the exit status, or the signal number
};

// Starts argv[0] with the given arguments, the standard handles above, our
// environment and our working folder, as the first of a process group of its
// own (a job object on Windows), so that what it starts can be ended with it.
// On POSIX the program file is made executable first when it is not. On
// Windows the child has no window, and the arguments are joined into one
// command line by the quoting rules the C runtime splits by, except that an
// argument starting with "/D=" or "_?=" goes in unquoted, as such switches
// must. Returns the child's id, or 0 with the system's reason in *error.
ProcessId SpawnProcess(const std::vector<std::string>& argv, const ChildStdio& stdio,
                       std::string* error);

// How the child ended, or nullopt while it runs. The child is not reaped: its
// id stays reserved (and its process group can still be signalled) until
// WaitProcessExit.
std::optional<ProcessExit> PollProcessExit(ProcessId process);

// Waits without time limit for the child to end and reaps it.
ProcessExit WaitProcessExit(ProcessId process);

// A handle that WaitForPipes sees ready once the child has ended, so that a
// wait for its output ends with the child too (Linux: a pidfd). Opened while
// the child is not reaped; closed with ClosePipe. kNoPipeHandle where the
// system has none (Windows): whoever waits must then look again soon.
PipeHandle OpenProcessExitHandle(ProcessId process);

// How to end a process group.
enum class GroupEnd {
    Ask,  // ask it to end (SIGTERM; on Windows, WM_CLOSE to its windows)
    Now,  // end it at once (SIGKILL; on Windows, the job is terminated)
};

// Ends every process of the group a child started by SpawnProcess leads, the
// child included while it is not reaped.
void EndProcessGroup(ProcessId leader, GroupEnd how);

// "SIGKILL" and the like; "signal N" for numbers without a name. On Windows,
// where only EndProcessGroup(GroupEnd::Now) makes a "signalled" end, the text
// says that it was ended.
std::string SignalName(int signal);

}  // namespace platform
