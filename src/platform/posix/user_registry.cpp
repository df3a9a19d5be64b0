/*
 * Stores named per-user text values in a plain file derived from a registry-style key path. The
 * key path maps to a .reg file under the config home, with a leading "Software\" dropped and
 * backslashes turned into folders. A read scans the parsed lines for the first case-insensitive
 * name match. A write parses the whole file, replaces or appends one line, creates missing
 * folders, and writes every line back. Escape and Unescape must stay inverse so that line breaks
 * and backslashes survive the one-line-per-value format.
 */
#include "platform/user_registry.h"

#include <strings.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/file_contents.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"

// The key is a file below the user's config folder holding one escaped
// "Name=value" line per value, replaced atomically on each write.
namespace platform {
namespace {

// Stripped only at the very start of the key path, and only with this exact letter case.
constexpr std::string_view kSoftwarePrefix = "Software\\";

// Backslash is escaped too, so a backslash followed by n in a value is not read back as a line
// break. Example: a value holding a newline is stored as backslash then n, and each real backslash
// is stored as two.
std::string Escape(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Any other escaped character stands for itself, and a lone backslash at the very end is kept.
std::string Unescape(std::string_view text) {
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            value += text[i];
        }
    }
    return value;
}

struct Line {
    std::string name;
    std::string rest;  // the escaped value
};

// Lines without '=' are dropped, so a rewrite loses them. The name ends at the first '=', which
// lets values contain '=' but not names.
std::vector<Line> Parse(const std::string& contents) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string_view line(contents.data() + start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            lines.push_back(
                Line{std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
        }
        start = end + 1;
    }
    return lines;
}

bool SameName(const std::string& a, const std::string& b) {
    // Names are compared ignoring ASCII letter case, so "Volume" and "VOLUME" are the same value.
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Creates the folder and every missing folder above it.
bool CreateFolders(const std::string& path) {
    // Starts at index 1 so that the leading slash of an absolute path yields no empty folder.
    // Example: /h/u/cfg/app creates /h, /h/u and /h/u/cfg as needed, then app itself.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        // IsDirectory is asked again after a failed MakeDirectory, since another process may have
        // created the folder in between.
        if (!IsDirectory(folder) && !MakeDirectory(folder) && !IsDirectory(folder)) return false;
    }
    return IsDirectory(path) || MakeDirectory(path) || IsDirectory(path);
}

}  // namespace

std::string UserRegistryLocation(const std::string& keyPath) {
    const std::string home = ConfigHomeDirectory();
    // Without a config home there is no location, and every read, write and delete then fails.
    if (home.empty()) return {};
    std::string relative = keyPath;
    // Example: "Software\A\B" becomes "A/B", giving <home>/A/B.reg.
    if (relative.starts_with(kSoftwarePrefix)) relative.erase(0, kSoftwarePrefix.size());
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    return home + "/" + relative + ".reg";
}

bool ReadUserRegistryValue(const std::string& keyPath, const std::string& name,
                           std::string& value) {
    const std::string path = UserRegistryLocation(keyPath);
    if (path.empty()) return false;
    const std::optional<std::string> contents = ReadFileContents(path);
    if (!contents) return false;
    for (const Line& line : Parse(*contents)) {
        if (SameName(line.name, name)) {
            // Only the first matching line counts.
            value = Unescape(line.rest);
            return true;
        }
    }
    return false;
}

bool WriteUserRegistryValue(const std::string& keyPath, const std::string& name,
                            const std::string& value) {
    // A name holding '=' or a line break could not be parsed back, so it is refused.
    if (name.empty() || name.find_first_of("=\n\r") != std::string::npos) return false;
    const std::string path = UserRegistryLocation(keyPath);
    if (path.empty()) return false;
    // The key's folder is everything before the last slash of the file path.
    if (!CreateFolders(path.substr(0, path.rfind('/')))) return false;

    // A file that cannot be read is parsed as empty, so the first write starts from nothing.
    std::vector<Line> lines = Parse(ReadFileContents(path).value_or(""));
    bool replaced = false;
    for (Line& line : lines) {
        if (SameName(line.name, name)) {
            line.rest = Escape(value);
            replaced = true;
            break;
        }
    }
    if (!replaced) lines.push_back(Line{name, Escape(value)});
    std::string contents;
    // The file is rebuilt from the parsed lines alone, each followed by a newline.
    for (const Line& line : lines) contents += line.name + "=" + line.rest + "\n";
    return ReplaceFileContents(path, contents);
}

bool DeleteUserRegistryKey(const std::string& keyPath) {
    const std::string path = UserRegistryLocation(keyPath);
    // Succeeds when the file was removed, or when it was not there in the first place.
    return !path.empty() && (std::remove(path.c_str()) == 0 || !PathExists(path));
}

}  // namespace platform
