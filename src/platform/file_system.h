#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The separator between folder names in paths of this system, and every
// character that separates them there (Windows takes the slash too).
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "/";
#endif

bool PathExists(const std::string& path);

// The size of a file in bytes; -1 when it cannot be asked (it does not exist).
long long FileSize(const std::string& path);
bool IsDirectory(const std::string& path);

// Creates one folder whose parent exists. True when it was created.
bool MakeDirectory(const std::string& path);

// The user's temporary folder, ending with the separator.
std::string TempDirectory();

// A UTF-8 path as std::filesystem takes it, and back. (A plain std::string
// would be read in the ANSI code page on Windows.)
inline std::filesystem::path PathFromUtf8(std::string_view path) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}
inline std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace platform
