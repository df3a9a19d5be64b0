/*
 * Facts about the running process: its ids, the executable's full path, and the arguments as
 * UTF-8. The arguments are taken from the wide command line rather than from argv.
 */
#include "platform/process_info.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace platform {

uint32_t CurrentProcessId() {
    return ::GetCurrentProcessId();
}

uint32_t CurrentThreadId() {
    return ::GetCurrentThreadId();
}

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length below the buffer size means the path is complete; a length equal to it means it
        // was cut off, so the buffer doubles and tries again.
        if (length < buffer.size()) return win32::Narrow(std::wstring_view(buffer.data(), length));
        // 32768 wide characters is the longest path Windows allows, so a larger buffer is never
        // needed; the result is then empty.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    // The wide command line keeps characters the narrow argv may have lost. If parsing fails, argv
    // is copied as given.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace platform
