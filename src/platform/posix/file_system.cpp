/*
 * Answers questions about paths through stat, which follows links, and names the temporary folder.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform {

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    // Any stat failure, a missing path included, gives -1.
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Fails when the path already exists; 0755 is reduced by the umask.
bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

std::string TempDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // With TMPDIR unset or empty this gives "/tmp/"; the result always ends in the separator, so
    // names can be appended directly.
    std::string dir = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (!dir.ends_with(kPathSeparator)) dir.push_back(kPathSeparator);
    return dir;
}

}  // namespace platform
