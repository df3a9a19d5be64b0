/*
 * Decides whether a 32-bit process runs on a 64-bit kernel by matching the kernel's machine name
 * against a fixed list of 64-bit names.
 */
#include "platform/os_version.h"

namespace platform {

bool IsWow64Machine(unsigned processBits, std::string_view kernelMachine) {
    if (processBits != 32) return false;
    constexpr std::string_view k64BitMachines[] = {
        "x86_64",  "aarch64", "arm64",   "ppc64",       "ppc64le", "s390x",
        "riscv64", "mips64",  "sparc64", "loongarch64", "ia64",    "alpha",
    };
    for (const std::string_view machine : k64BitMachines) {
        // The match is exact and case-sensitive, so "i686" or "armv7l" yields false.
        if (kernelMachine == machine) return true;
    }
    return false;
}

}  // namespace platform
