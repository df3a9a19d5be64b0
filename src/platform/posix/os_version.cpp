/*
 * Reports the kernel's name, release and machine name, and from the machine name whether this
 * process is a 32-bit guest on a 64-bit kernel.
 */
#include "platform/os_version.h"

#include <sys/utsname.h>

#include <optional>
#include <string_view>

#include "platform/file_contents.h"

namespace platform {

OsVersion QueryOsVersion() {
    utsname names{};
    // Should uname fail, the family is still "Linux" with an empty release.
    if (::uname(&names) != 0) return OsVersion{"Linux", ""};
    return OsVersion{names.sysname, names.release};
}

std::string KernelMachine() {
    // The kernel's own answer; uname's follows the process's personality.
    if (const std::optional<std::string> arch = ReadFileContents("/proc/sys/kernel/arch")) {
        // Only the first line counts; an empty one falls back to uname.
        std::string machine = arch->substr(0, arch->find('\n'));
        if (!machine.empty()) return machine;
    }
    utsname names{};
    if (::uname(&names) != 0) return {};
    return names.machine;
}

bool IsWow64() {
    // Pointers of 4 bytes make this a 32-bit process.
    return IsWow64Machine(sizeof(void*) * 8, KernelMachine());
}

}  // namespace platform
