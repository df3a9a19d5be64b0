#pragma once

#include <string>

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

}  // namespace platform
