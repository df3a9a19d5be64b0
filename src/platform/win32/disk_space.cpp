/*
 * Reports free and total disk space for a path, querying the nearest existing folder when the path
 * does not exist yet. TARVO_FREE_DISK_BYTES, when set and non-empty, replaces both free counts
 * while the real total is kept.
 */
#include "platform/disk_space.h"

#include <windows.h>

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The path itself when it exists, else its nearest existing ancestor.
std::string NearestExisting(std::string path) {
    while (!path.empty() && !PathExists(path)) {
        while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
        const size_t slash = path.find_last_of("/\\");
        // A relative name with no separator left falls back to the current directory.
        if (slash == std::string::npos) return ".";
        // A root keeps its separator so that it stays a root: "/x" becomes "/", "C:\x" becomes
        // "C:\", and "C:\a\b" becomes "C:\a".
        path.resize(slash == 0 || (slash == 2 && path[1] == ':') ? slash + 1 : slash);
    }
    return path;
}

}  // namespace

bool QueryDiskSpace(const std::string& path, DiskSpace& space, int* errorCode) {
    if (path.empty()) {
        if (errorCode != nullptr) *errorCode = ERROR_PATH_NOT_FOUND;
        return false;
    }
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!::GetDiskFreeSpaceExW(win32::Widen(NearestExisting(path)).c_str(), &available, &total,
                               &totalFree)) {
        if (errorCode != nullptr) *errorCode = static_cast<int>(::GetLastError());
        return false;
    }
    space.freeBytesAvailable = available.QuadPart;
    space.totalBytes = total.QuadPart;
    space.totalFreeBytes = totalFree.QuadPart;
    if (const char* stand_in = std::getenv("TARVO_FREE_DISK_BYTES");
        stand_in != nullptr && *stand_in != '\0') {
        // Text that is not a number parses as 0.
        space.freeBytesAvailable = space.totalFreeBytes = std::strtoull(stand_in, nullptr, 10);
    }
    return true;
}

}  // namespace platform
