/*
 * Reports which Windows system and processor the program runs on. QueryOsVersion reads the version
 * numbers through RtlGetVersion, looked up in ntdll at run time, and passes them with a server
 * flag to WindowsVersionName. KernelMachine maps the native processor architecture to short
 * machine names such as x86_64. IsWow64 tells whether this process is 32-bit on a 64-bit system.
 */
#include "platform/os_version.h"

#include <windows.h>

namespace platform {
namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

}  // namespace

OsVersion QueryOsVersion() {
    // RtlGetVersion tells the truth; GetVersionEx answers what the manifest asks for.
    OSVERSIONINFOEXW info{};
    // RtlGetVersion needs the structure's size set before the call so it knows which fields it may
    // fill.
    info.dwOSVersionInfoSize = sizeof info;
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto getVersion =
        ntdll != nullptr ? reinterpret_cast<RtlGetVersionFunction>(
                               reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
    // If the function is missing or fails, the name stays "Windows" and the version is empty.
    if (getVersion == nullptr || getVersion(&info) != 0) return OsVersion{"Windows", ""};
    // SM_SERVERR2 is consulted only for server products; a workstation never counts as R2.
    const bool serverR2 =
        info.wProductType != VER_NT_WORKSTATION && ::GetSystemMetrics(SM_SERVERR2) != 0;
    return OsVersion{"Windows", WindowsVersionName(info.dwMajorVersion, info.dwMinorVersion,
                                                   info.dwBuildNumber, serverR2)};
}

std::string KernelMachine() {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    // GetNativeSystemInfo gives the machine's own processor even inside a 32-bit process on a
    // 64-bit system. Any architecture not listed gives an empty string.
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "x86_64";
        case PROCESSOR_ARCHITECTURE_INTEL:
            return "i686";
        case PROCESSOR_ARCHITECTURE_ARM64:
            return "aarch64";
        case PROCESSOR_ARCHITECTURE_ARM:
            return "arm";
        default:
            return {};
    }
}

bool IsWow64() {
    BOOL wow64 = FALSE;
    // A failing call counts as not WOW64, the same as a true answer of FALSE.
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace platform
