/*
 * Returns the id of the first listed process whose executable or script name equals the given
 * name, else 0.
 */
#include "install/find_process.h"

#include "platform/process_list.h"

namespace Utils {

platform::ProcessId FindProcess(const std::string& executableName) {
    // An empty name matches nothing.
    if (executableName.empty()) return 0;
    for (const platform::RunningProcess& process : platform::ListProcesses()) {
        if (process.executableName == executableName || process.scriptName == executableName) {
            return process.id;
        }
    }
    return 0;
}

}  // namespace Utils
