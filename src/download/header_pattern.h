#pragma once

#include <string>
#include <string_view>
#include <vector>

// The patterns that pick values out of raw response headers are written in a
// small dialect: "{" "}" mark the one capture group, "(" ")" group without
// capturing, and backslash abbreviations stand for common classes (\b a blank,
// \n a line end of CR, LF or CR LF, \q a quoted text, \d a digit, ...). A
// pattern is lower-cased and matched without regard to letter case, byte by
// byte. The headers come from the server: matching takes time linear in their
// length and never recurses, however long a header line is.

// The dialect pattern as a regular expression in the common Perl-like syntax.
// Throws std::invalid_argument for a pattern that ends in a lone backslash.
std::string TranslateHeaderPattern(std::string_view pattern);

// Applies the pattern to `text` again and again, each search starting where
// the previous match ended, and collects the capture group of every match;
// a value already collected (ignoring letter case) is not added twice.
// Throws std::invalid_argument for a pattern the dialect does not allow.
std::vector<std::string> ExtractGroups(std::string_view pattern, const std::string& text);

// `text` without the leading and trailing characters that are in `characters`.
std::string TrimChars(std::string_view text, std::string_view characters);
