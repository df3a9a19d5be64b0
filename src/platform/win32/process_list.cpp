/*
 * Lists running processes by id and executable file name from a Toolhelp snapshot, sorted by
 * ascending id.
 */
#include "platform/process_list.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace platform {

std::vector<RunningProcess> ListProcesses() {
    std::vector<RunningProcess> processes;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set before the first call.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        RunningProcess process;
        process.id = static_cast<ProcessId>(entry.th32ProcessID);
        // The snapshot names the executable file itself; programs here are
        // never scripts run by an interpreter.
        process.executableName = win32::Narrow(entry.szExeFile);
        // Entries with an empty name are left out.
        if (!process.executableName.empty()) processes.push_back(std::move(process));
    }
    ::CloseHandle(snapshot);
    // Sorting makes the order independent of the order the snapshot gives.
    std::sort(processes.begin(), processes.end(),
              [](const RunningProcess& a, const RunningProcess& b) { return a.id < b.id; });
    return processes;
}

}  // namespace platform
