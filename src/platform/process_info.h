#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();

// Full path of the running executable; empty when the system cannot tell.
std::string ExecutablePath();

// The program's command-line arguments as UTF-8 texts, its own name first.
// POSIX: main's argv as it is. Windows: the wide command line split by the
// system (CommandLineToArgvW), since main's argv there is in the ANSI code
// page, which loses every character it has no place for; argv only when the
// system cannot split it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
