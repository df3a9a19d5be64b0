/*
 * Reads a whole file into memory, and replaces a file's contents by writing a temporary file and
 * renaming it over the original. The rename happens only after the new bytes are written, flushed
 * and closed. A failure at any step removes the temporary and leaves the original as it was.
 */
#include "platform/file_contents.h"

#include <windows.h>

#include <atomic>

#include "platform/process_info.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::optional<std::string> ReadFileContents(const std::string& path) {
    const HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string contents;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        // Reading stops at a zero-byte read. A failing read discards everything read so far.
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ::CloseHandle(file);
            return std::nullopt;
        }
        if (got == 0) break;
        contents.append(buffer, got);
    }
    ::CloseHandle(file);
    return contents;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
    static std::atomic<unsigned> counter{0};
    // The process id plus a per-process counter gives each call its own name, such as
    // "a.txt.4120.0.tmp". CREATE_NEW fails rather than reuse a leftover file.
    const std::string temp = path + "." + std::to_string(CurrentProcessId()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    const std::wstring wideTemp = win32::Widen(temp);
    const HANDLE file = ::CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < contents.size()) {
        DWORD put = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<size_t>(contents.size() - written, 1 << 20));
        ok = ::WriteFile(file, contents.data() + written, chunk, &put, nullptr) && put > 0;
        written += put;
    }
    ok = ok && ::FlushFileBuffers(file);
    // The handle is closed even when an earlier step failed, and the rename needs it closed.
    ok = ::CloseHandle(file) && ok;
    ok = ok && ::MoveFileExW(wideTemp.c_str(), win32::Widen(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(wideTemp.c_str());
    return ok;
}

}  // namespace platform
