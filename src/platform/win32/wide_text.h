#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text at the boundary to the Windows API: our UTF-8 in, UTF-16 to the system
// and back. For this folder and the Windows-only backends beside the core
// (the WinHTTP client).
namespace platform::win32 {

// UTF-16 of UTF-8 text; ill-formed bytes become U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-8 of UTF-16 text; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view wide);

// An environment variable's value as UTF-8; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// The system's message for an error code, without the trailing line break.
std::string ErrorText(unsigned long code);

}  // namespace platform::win32
