#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct OsVersion {
    std::string family;  // "Windows" there, "Linux" here
    std::string name;    // the release name ("10", "8.1", ... or the kernel release)
};

OsVersion QueryOsVersion();

// True when this process is a 32-bit build running on a 64-bit system.
bool IsWow64();

// The machine name of the running kernel ("x86_64", "i686", "aarch64", ...),
// as the kernel itself has it: a 32-bit personality that makes uname answer
// "i686" does not change it.
std::string KernelMachine();

// The bitness decision: a process of processBits bits on a kernel of that
// machine name runs as a 32-bit guest of a 64-bit system.
bool IsWow64Machine(unsigned processBits, std::string_view kernelMachine);

// The name of a Windows version from its numbers ("XP", "7", "10", ...), or
// "major.minor.build" for numbers the table does not know.
std::string WindowsVersionName(uint32_t major, uint32_t minor, uint32_t build, bool serverR2);

}  // namespace platform
