#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

// One running process and the file names (without folder) of its program.
struct RunningProcess {
    ProcessId id = 0;
    std::string executableName;
    // The script the process runs, when its executable is an interpreter
    // ("/bin/sh /opt/V/product.exe"); empty when none shows.
    std::string scriptName;
};

// Every process we can see, by ascending id. The executable name is the file
// name of the process's executable, or, where the system does not show it to
// us, of its first argument. (The kernel's own process name is cut to 15
// bytes, too short for the names we look for.) The script is the first
// argument after the program that is not an option, when it names an
// existing file: that is where a script started directly or through its
// interpreter shows in the argument list.
std::vector<RunningProcess> ListProcesses();

}  // namespace platform
