/*
 * Small path helpers: joining a folder and a name, comparing two folders after making them
 * absolute and normalised, and telling an existing file apart from a folder.
 */
#include "records/folder_paths.h"

#include <filesystem>

#include "platform/file_system.h"

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder returns the name unchanged, and a trailing separator is not doubled: "a/"
    // joined with "b" gives "a/b".
    if (folder.empty()) return name;
    if (folder.back() == platform::kPathSeparator) return folder + name;
    return folder + platform::kPathSeparator + name;
}

namespace {
std::string NormalFolder(const std::string& text) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(platform::PathFromUtf8(text), error);
    if (error) return {};
    std::string normal = platform::PathToUtf8(path.lexically_normal());
    while (normal.size() > 1 && normal.back() == platform::kPathSeparator) normal.pop_back();
    return normal;
}
}  // namespace

// The comparison is lexical only, so links are not followed. An empty argument, or a first path
// that cannot be made absolute, counts as a different folder.
bool IsSameFolder(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) return false;
    const std::string a = NormalFolder(first);
    return !a.empty() && a == NormalFolder(second);
}

bool IsExistingFile(const std::string& path) {
    return !path.empty() && platform::PathExists(path) && !platform::IsDirectory(path);
}
