/*
 * Creates a folder path one level at a time, and gives the path of the private temporary folder;
 * either one is refused when it is longer than kMaxPathChars.
 */
#include "app/directories.h"

#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "platform/utf8.h"

namespace {
constexpr const char* kPrivateTempName = "~TarvoTemp.92482B06FB471E17";

bool EnsureDirectory(const std::string& path) {
    return platform::PathExists(path) || platform::MakeDirectory(path);
}
}  // namespace

bool CreateDirectories(const std::string& path) {
    if (platform::Utf8Length(path) > kMaxPathChars) return false;
    // Each prefix up to and including a separator is made in turn. For example, "a/b/c" makes
    // "a/", then "a/b/", and the step below makes "a/b/c".
    for (size_t at = path.find_first_of(platform::kPathSeparators); at != std::string::npos;
         at = path.find_first_of(platform::kPathSeparators, at + 1)) {
        if (!EnsureDirectory(path.substr(0, at + 1))) return false;
    }
    const size_t last = path.find_last_of(platform::kPathSeparators);
    // The last component is made only when the path does not end in a separator. An empty path
    // makes nothing and returns true.
    if (last == std::string::npos ? !path.empty() : last + 1 < path.size()) {
        return EnsureDirectory(path);
    }
    return true;
}

std::string GetPrivateTempDir() {
    const std::string path = platform::PrivateFolder(kPrivateTempName);
    if (platform::Utf8Length(path) > kMaxPathChars) return {};
    return path;
}
