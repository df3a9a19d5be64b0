/*
 * Hands an address or a program to the shell's "open" verb without waiting for it. ShellExecuteW
 * returns a value above 32 on success and an error code otherwise, which is what both functions
 * test.
 */
#include "platform/shell_open.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace platform {

bool OpenAddress(const std::string& address) {
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", win32::Widen(address).c_str(),
                                             nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool StartProgramDetached(const std::string& program) {
    const size_t slash = program.find_last_of("/\\");
    // The working folder is the program's own folder, with its trailing separator, or "." when the
    // path has no separator.
    const std::string folder =
        slash == std::string::npos ? std::string(".") : program.substr(0, slash + 1);
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", win32::Widen(program).c_str(),
                                             nullptr, win32::Widen(folder).c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
