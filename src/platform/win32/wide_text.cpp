/*
 * Converts between UTF-8 and UTF-16, each time with one call that measures and a second that
 * fills. EnvironmentValue and ErrorText build on these conversions to return system text as UTF-8.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {

std::wstring Widen(std::string_view utf8) {
    // Empty input returns at once: the API treats a zero length as an error.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // Passing the explicit size means no terminating null is counted and embedded nulls are kept.
    // A failed conversion gives length 0 and an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const std::wstring wideName = Widen(name);
    // The length counts the terminating null, so a set but empty variable gives 1. A result of 0
    // means unset, or a failed call.
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD copied = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    // copied excludes the null: "abc" gives length 4 and copied 3, so the resize drops the
    // terminator.
    value.resize(copied);
    return Narrow(value);
}

std::string ErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer itself and stores its address in buffer; it is freed with
    // LocalFree below.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text =
        length > 0 ? Narrow(std::wstring_view(buffer, length)) : "error " + std::to_string(code);
    if (buffer != nullptr) ::LocalFree(buffer);
    // System messages end with a line break, sometimes after a space; all such trailing characters
    // are removed.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace platform::win32
