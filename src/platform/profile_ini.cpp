/*
 * Reads and writes values in ini-style files, matching section and key names without regard to
 * ASCII case. SplitLines keeps each line's text and marks section headers and key=value lines with
 * views into that text. Find locates the requested section, the first matching key in it, and the
 * point where a new key should go. Reads strip matching quotes and cap strings at
 * kProfileValueLimit characters. Writes edit the line list and write every line back, keeping
 * unrelated lines and the file's CRLF or LF style.
 */
#include "platform/profile_ini.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/file_contents.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// ASCII letters without regard to case, as the profile functions compare names.
bool SameName(std::string_view a, std::string_view b) {
    // ASCII only: the bytes of non-ASCII characters must match exactly.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// One line of an ini file, kept as written, with what it declares.
struct Line {
    // The section, key and value fields are views into this text.
    std::string text;          // without the line feed
    std::string_view section;  // set on "[name]" lines
    std::string_view key;      // set on "key=value" lines
    std::string_view value;
};

std::vector<Line> SplitLines(std::string contents) {
    // A UTF-8 byte order mark is dropped so that it does not become part of the first section or
    // key name.
    if (contents.starts_with("\xEF\xBB\xBF")) contents.erase(0, 3);
    std::vector<Line> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        // Lines are split on '\n' alone, so a CRLF line keeps its '\r'. Parsing trims it away, and
        // a rewrite writes it back.
        lines.push_back(Line{contents.substr(start, end - start), {}, {}, {}});
        start = end + 1;
    }
    for (Line& line : lines) {
        const std::string_view text = TrimBlanks(line.text);
        if (text.starts_with('[')) {
            const size_t close = text.find(']');
            // Example: "[ Audio ]" gives "Audio". Without a ']', the rest of the line is the name,
            // since substr(1, npos) runs to the end.
            line.section =
                TrimBlanks(text.substr(1, close == std::string_view::npos ? close : close - 1));
            // An empty name still opens a section, one that no lookup names.
            if (line.section.empty()) line.section = text.substr(0, 1);
        } else if (const size_t eq = text.find('='); eq != std::string_view::npos) {
            // Only the first '=' splits, so "a=b=c" has key "a" and value "b=c". A line such as
            // "=x" gets an empty key, which Find never matches.
            line.key = TrimBlanks(text.substr(0, eq));
            line.value = TrimBlanks(text.substr(eq + 1));
        }
    }
    return lines;
}

struct Location {
    std::optional<size_t> section;  // index of the "[section]" line
    std::optional<size_t> key;      // index of the "key=" line
    size_t sectionEnd = 0;          // one past the section's last non-blank line
};

// Only the first section with a matching name is searched, because the scan stops at the next
// header after it. sectionEnd follows the last non-blank line, so a new key goes before the blank
// lines that separate sections. Example: [A], x=1, blank, [B] gives sectionEnd 2.
Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location where;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].section.empty()) {
            if (where.section) break;  // the next section begins
            if (SameName(lines[i].section, section)) {
                where.section = i;
                where.sectionEnd = i + 1;
            }
            continue;
        }
        if (!where.section) continue;
        if (!TrimBlanks(lines[i].text).empty()) where.sectionEnd = i + 1;
        // The first matching key wins; later duplicates are ignored by both reads and writes.
        if (!where.key && !lines[i].key.empty() && SameName(lines[i].key, key)) where.key = i;
    }
    return where;
}

std::string_view StripQuotes(std::string_view value) {
    // Quotes are removed only when both ends carry the same kind: "a" in double quotes gives a,
    // while a lone leading quote stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<std::string> ReadValue(const std::string& file, const std::string& section,
                                     const std::string& key) {
    auto contents = ReadFileContents(file);
    if (!contents) return std::nullopt;
    const std::vector<Line> lines = SplitLines(std::move(*contents));
    const Location where = Find(lines, section, key);
    if (!where.key) return std::nullopt;
    return std::string(StripQuotes(lines[*where.key].value));
}

}  // namespace

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& defaultValue) {
    const std::optional<std::string> value = ReadValue(file, section, key);
    // The default is trimmed as well. Either text is cut at kProfileValueLimit UTF-8 characters,
    // always before a character's first byte and never inside a character.
    const std::string_view text = value ? std::string_view(*value) : TrimBlanks(defaultValue);
    return std::string(Utf8Prefix(text, kProfileValueLimit));
}

int GetProfileInt(const std::string& file, const std::string& section, const std::string& key,
                  int defaultValue) {
    const std::optional<std::string> value = ReadValue(file, section, key);
    // A missing key gives the default, but a value that is present and not a number gives 0.
    if (!value) return defaultValue;
    std::string_view text = TrimBlanks(*value);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits only after the one sign: "--5" is not a number.
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    uint64_t magnitude = 0;
    // from_chars reads the leading digits and stops at the first non-digit, so "12abc" gives 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Numbers past the 32-bit range saturate.
    constexpr uint64_t kMaxMagnitude = uint64_t{INT32_MAX} + 1;
    // Example: "99999999999" saturates to INT32_MAX. "-2147483648" keeps magnitude 2^31 and gives
    // INT32_MIN exactly, while "+2147483648" is clamped to INT32_MAX.
    if (error == std::errc::result_out_of_range || magnitude > kMaxMagnitude) {
        magnitude = kMaxMagnitude;
    }
    const int64_t number =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return static_cast<int>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    std::optional<std::string> contents = ReadFileContents(file);
    // Any "\r\n" marks the file as CRLF. Since lines are split on '\n' alone, new lines get only
    // '\r' added and the '\n' comes when lines are joined.
    const bool crlf = contents && contents->find("\r\n") != std::string::npos;
    const std::string eol = crlf ? "\r" : "";
    std::vector<Line> lines = contents ? SplitLines(std::move(*contents)) : std::vector<Line>{};
    const Location where = Find(lines, section, key);
    const std::string entry = key + "=" + value + eol;

    if (where.key) {
        // The key keeps its spelling as written, and the spacing around '=' is dropped. Example: "
        // Rate = 44100" set to 48000 becomes "Rate=48000".
        lines[*where.key].text = std::string(lines[*where.key].key) + "=" + value + eol;
    } else if (where.section) {
        // A new key goes right after the section's last non-blank line.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(where.sectionEnd),
                     Line{entry, {}, {}, {}});
    } else {
        // A missing section is appended at the end of the file together with its key.
        lines.push_back(Line{"[" + section + "]" + eol, {}, {}, {}});
        lines.push_back(Line{entry, {}, {}, {}});
    }

    std::string out;
    for (const Line& line : lines) {
        out += line.text;
        // Every line, the last included, ends with '\n', so a file without a final line feed gains
        // one.
        out += '\n';
    }
    return ReplaceFileContents(file, out);
}

}  // namespace platform
