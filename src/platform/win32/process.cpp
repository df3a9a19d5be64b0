/*
 * Starts child processes and tracks them by process id in a map guarded by one mutex. SpawnProcess
 * creates the child suspended, with only its three standard handles inheritable. It puts the child
 * in a fresh job object so that whatever the child starts joins the group, then resumes it and
 * records its handles. PollProcessExit looks without waiting. WaitProcessExit blocks, then removes
 * the entry and closes its handles; after that the id is unknown. EndProcessGroup either posts
 * WM_CLOSE to the group's windows or terminates the job, marking the child so its exit reads as
 * signal 9.
 */
#include "platform/process.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// A child's handles: the process itself and the job that holds it and all it starts.
struct Child {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    // Set only by EndProcessGroup with GroupEnd::Now. Only then does ExitOf turn kEndedExitCode
    // into a signal.
    bool endedByUs = false;
};

// The code a child ended through EndProcessGroup(GroupEnd::Now) exits with.
constexpr UINT kEndedExitCode = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as for a console break
// What ProcessExit::code says of such a child: the number SIGKILL has on POSIX.
constexpr int kEndedSignal = 9;

std::mutex& ChildrenMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by ChildrenMutex. Entries are added by SpawnProcess and removed only by WaitProcessExit.
std::map<ProcessId, Child>& Children() {
    static std::map<ProcessId, Child> children;
    return children;
}

// Quotes one argument so that the C runtime's splitting gives it back unchanged.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    // A non-empty argument without whitespace or quotes goes in bare. An empty one falls through
    // and becomes "" so that it is not lost.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    // Each step counts a run of backslashes; how they are written depends on what follows them.
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a"b becomes
        // "a\"b".
        if (argument[i] == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            // Backslashes anywhere else are literal and are copied as they are.
            line.append(backslashes, L'\\');
        }
        line.push_back(argument[i]);
    }
    line.push_back(L'"');
}

// Arguments are joined by single spaces. The program name, argv[0], always goes through
// AppendQuoted.
std::wstring CommandLine(const std::vector<std::string>& argv) {
    std::wstring line;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) line.push_back(L' ');
        const std::wstring argument = win32::Widen(argv[i]);
        // An installer's folder switch takes the rest of the line as it stands.
        if (i > 0 && (argument.starts_with(L"/D=") || argument.starts_with(L"_?="))) {
            line += argument;
        } else {
            AppendQuoted(line, argument);
        }
    }
    return line;
}

// An inheritable copy of a handle for the child; nullptr for none.
HANDLE InheritableCopy(PipeHandle handle) {
    // No handle gives nullptr. SpawnProcess then leaves it out of the inherited list and passes it
    // as an absent standard handle.
    if (handle == kNoPipeHandle) return nullptr;
    HANDLE copy = nullptr;
    // The copy is inheritable while the original stays as it was. SpawnProcess closes the copy
    // once CreateProcess has returned.
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// Only called once the process has ended; before that the code read would not be an exit code.
ProcessExit ExitOf(const Child& child) {
    DWORD code = 0;
    ::GetExitCodeProcess(child.process, &code);
    // A child that exits on its own with 0xC000013A is not marked endedByUs, so it is reported as
    // that plain code. Codes above 0x7FFFFFFF become negative in the int.
    if (child.endedByUs && code == kEndedExitCode) return ProcessExit{true, kEndedSignal};
    return ProcessExit{false, static_cast<int>(code)};
}

// Returning TRUE keeps the enumeration going, even past windows whose process cannot be opened.
BOOL CALLBACK CloseWindowOfJob(HWND window, LPARAM jobHandle) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return TRUE;
    BOOL inJob = FALSE;
    // Only windows of processes in this job get WM_CLOSE. The message is posted, so each program
    // closes in its own time and nothing here waits.
    if (::IsProcessInJob(process, reinterpret_cast<HANDLE>(jobHandle), &inJob) && inJob) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    ::CloseHandle(process);
    return TRUE;
}

}  // namespace

ProcessId SpawnProcess(const std::vector<std::string>& argv, const ChildStdio& stdio,
                       std::string* error) {
    // Id 0 is this function's failure result, as it is in fail below.
    if (argv.empty() || argv.front().empty()) {
        if (error != nullptr) *error = "no program";
        return 0;
    }
    const auto fail = [&](DWORD code) {
        if (error != nullptr) *error = win32::ErrorText(code);
        return ProcessId{0};
    };

    // Only the three handles are inherited, even while other threads start
    // children of their own.
    HANDLE handles[3] = {InheritableCopy(stdio.input), InheritableCopy(stdio.output),
                         InheritableCopy(stdio.error)};
    // Holds only the copies that exist. These are the handles the attribute list lets the child
    // inherit.
    HANDLE inherited[3];
    DWORD inheritedCount = 0;
    for (HANDLE handle : handles) {
        if (handle != nullptr) inherited[inheritedCount++] = handle;
    }
    const auto closeCopies = [&] {
        for (HANDLE handle : handles) {
            if (handle != nullptr) ::CloseHandle(handle);
        }
    };

    // This first call only reports the buffer size needed; it fails by design, so its result is
    // ignored.
    SIZE_T attributeSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
    std::vector<unsigned char> attributeBuffer(attributeSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize)) {
        const DWORD code = ::GetLastError();
        closeCopies();
        return fail(code);
    }
    // With no handles to pass, no list is set and bInheritHandles below is FALSE.
    if (inheritedCount > 0) {
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // With STARTF_USESTDHANDLES the child takes handles 0 to 2 as its stdin, stdout and stderr. A
    // missing one is nullptr.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
    startup.lpAttributeList = attributes;

    const std::wstring program = win32::Widen(argv.front());
    std::wstring commandLine = CommandLine(argv);
    PROCESS_INFORMATION started{};
    // CREATE_SUSPENDED lets the child be put in the job before it runs. Otherwise anything it
    // starts at once could stay outside the group.
    const BOOL created = ::CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, inheritedCount > 0 ? TRUE : FALSE,
        CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
            EXTENDED_STARTUPINFO_PRESENT,
        nullptr, nullptr, &startup.StartupInfo, &started);
    // The error is read before the cleanup calls can overwrite it.
    const DWORD createError = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    // The parent's inheritable copies are closed on success and on failure alike; the child holds
    // its own.
    closeCopies();
    if (!created) return fail(createError);

    // The job is the process group: what the child starts joins it.
    Child child;
    child.process = started.hProcess;
    // If the job cannot be made or joined, the child runs without one. EndProcessGroup then ends
    // only the child itself, and GroupEnd::Ask does nothing.
    child.job = ::CreateJobObjectW(nullptr, nullptr);
    if (child.job != nullptr && !::AssignProcessToJobObject(child.job, started.hProcess)) {
        ::CloseHandle(child.job);
        child.job = nullptr;
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    const ProcessId id = static_cast<ProcessId>(started.dwProcessId);
    std::lock_guard lock(ChildrenMutex());
    // An entry with the same id is overwritten.
    Children()[id] = child;
    return id;
}

std::optional<ProcessExit> PollProcessExit(ProcessId process) {
    std::lock_guard lock(ChildrenMutex());
    const auto found = Children().find(process);
    // An unknown id gives a default ProcessExit, the same as after WaitProcessExit has removed the
    // entry.
    if (found == Children().end()) return ProcessExit{};  // not our child any more
    // A zero timeout only looks; nullopt means the child is still running.
    if (::WaitForSingleObject(found->second.process, 0) != WAIT_OBJECT_0) return std::nullopt;
    return ExitOf(found->second);
}

ProcessExit WaitProcessExit(ProcessId process) {
    Child child;
    {
        // The handles are copied out and the lock is dropped, so the infinite wait does not block
        // other calls on the map.
        std::lock_guard lock(ChildrenMutex());
        const auto found = Children().find(process);
        if (found == Children().end()) return ProcessExit{};
        child = found->second;
    }
    ::WaitForSingleObject(child.process, INFINITE);
    std::lock_guard lock(ChildrenMutex());
    const auto found = Children().find(process);
    if (found == Children().end()) return ProcessExit{};  // another waiter took it
    const Child ended = found->second;
    // The entry is erased before its handles are closed, so no other caller can reach a closed
    // handle.
    Children().erase(found);
    const ProcessExit exit = ExitOf(ended);
    ::CloseHandle(ended.process);
    if (ended.job != nullptr) ::CloseHandle(ended.job);
    return exit;
}

// kNoPipeHandle tells the caller there is nothing to wait on, so it must poll PollProcessExit.
PipeHandle OpenProcessExitHandle(ProcessId) {
    // WaitForPipes looks at anonymous pipes only, which cannot be waited on.
    return kNoPipeHandle;
}

void EndProcessGroup(ProcessId leader, GroupEnd how) {
    std::lock_guard lock(ChildrenMutex());
    const auto found = Children().find(leader);
    if (found == Children().end()) return;
    Child& child = found->second;
    // Ask only posts WM_CLOSE to the job's windows; a child without a job is left alone.
    if (how == GroupEnd::Ask) {
        if (child.job != nullptr) {
            ::EnumWindows(CloseWindowOfJob, reinterpret_cast<LPARAM>(child.job));
        }
        return;
    }
    // The mark is set before terminating, so ExitOf reads kEndedExitCode as kEndedSignal.
    child.endedByUs = true;
    // TerminateJobObject ends every process in the job. Without a job, or if that fails, only the
    // child itself is terminated.
    if (child.job == nullptr || !::TerminateJobObject(child.job, kEndedExitCode)) {
        ::TerminateProcess(child.process, kEndedExitCode);
    }
}

std::string SignalName(int signal) {
    // Only kEndedSignal gets this wording; any other number reads as "signal N".
    if (signal == kEndedSignal) return "ended by the installer";
    return "signal " + std::to_string(signal);
}

}  // namespace platform
