#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows code-page numbers as the installer's peers name their encodings.
inline constexpr unsigned kCodePageAnsi = 0;  // the system's own narrow encoding
inline constexpr unsigned kCodePageUtf8 = 65001;
inline constexpr unsigned kCodePageUtf16Le = 1200;
inline constexpr unsigned kCodePageUtf16Be = 1201;
inline constexpr unsigned kCodePageGb18030 = 54936;

// Converts text between two code pages; nullopt when a code page is unknown
// or the text is not valid in the source code page. Text converted into
// UTF-8 is always well-formed UTF-8.
std::optional<std::string> ConvertCodePage(std::string_view text, unsigned fromCodePage,
                                           unsigned toCodePage);

// Decodes bytes in a code page into well-formed UTF-8 and never fails: each
// byte that is no character there becomes U+FFFD and decoding goes on after
// it. A code page the converter does not know is read as UTF-8, so that
// ASCII text still comes through. When incompleteTail is given, a character
// cut short at the end is left undecoded and the count of its bytes is stored
// there, for the caller to put before the bytes that follow; otherwise it
// becomes U+FFFD too.
std::string DecodeCodePage(std::string_view bytes, unsigned codePage,
                           size_t* incompleteTail = nullptr);

// The encoding name the converter uses for a code page ("GBK" for 936, ...).
std::string CodePageEncodingName(unsigned codePage);

// The name of the system's own narrow encoding (code page 0): the locale's
// codeset, "CP" and the ANSI code page's number on Windows.
std::string AnsiEncodingName();

}  // namespace platform
