/*
 * Basic path queries, folder creation and the temporary folder on Windows, with UTF-8 paths
 * widened for the wide system calls.
 */
#include "platform/file_system.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

bool PathExists(const std::string& path) {
    return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Returns -1 when the path cannot be queried.
    if (!::GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data))
        return -1;
    return static_cast<long long>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                  data.nFileSizeLow);
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
    return ::CreateDirectoryW(win32::Widen(path).c_str(), nullptr) != 0;
}

std::string TempDirectory() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
    // GetTempPathW returns the length without the null, or the size needed when the buffer is too
    // small. Any length out of range falls back to a fixed folder.
    std::string dir = length > 0 && length <= MAX_PATH + 1
                          ? win32::Narrow(std::wstring_view(buffer, length))
                          : std::string("C:\\Windows\\Temp\\");
    // A trailing separator is guaranteed, so a file name can be appended directly.
    if (!dir.ends_with('\\') && !dir.ends_with('/')) dir.push_back(kPathSeparator);
    return dir;
}

}  // namespace platform
