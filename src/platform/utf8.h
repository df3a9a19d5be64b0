#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Counts the characters of UTF-8 text (bytes that start a character).
size_t Utf8Length(std::string_view text);

// The longest prefix of UTF-8 text holding at most maxChars characters.
std::string_view Utf8Prefix(std::string_view text, size_t maxChars);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The replacement character U+FFFD, which stands for bytes that are no text.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The text with every ill-formed piece replaced by U+FFFD: each maximal
// prefix of a well-formed sequence, and each other stray byte, becomes one
// replacement character. The result is always well-formed UTF-8.
std::string ToValidUtf8(std::string_view text);

// How many bytes at the end of the text begin a character that is cut short
// (0 to 3): a lead byte and the continuation bytes that fit it so far.
size_t IncompleteUtf8Tail(std::string_view text);

}  // namespace platform
