/*
 * Thin file operations on UTF-8 paths, each widening the path to UTF-16 and calling the system
 * once or a few times. Failure is reported as false, nullopt or a null stream, with no further
 * detail.
 */
#include "platform/file_operations.h"

#include <windows.h>

#include <io.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace platform {

bool IsReadOnlyFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    // A directory, or a path whose attributes cannot be read, is never reported read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool RemoveFile(const std::string& path) {
    return ::DeleteFileW(win32::Widen(path).c_str()) != 0;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    // No access asked, so that a running program's file can be looked at too.
    const HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<uint64_t>(high) << 32) | low;
    };
    // The volume serial and the 64-bit file index together name the file on its volume. The size
    // and the last-write FILETIME, in 100-nanosecond ticks, describe its current state.
    return FileIdentity{
        information.dwVolumeSerialNumber,
        join(information.nFileIndexHigh, information.nFileIndexLow),
        static_cast<int64_t>(join(information.nFileSizeHigh, information.nFileSizeLow)),
        static_cast<int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                  information.ftLastWriteTime.dwLowDateTime))};
}

bool CreateEmptyFile(const std::string& path) {
    // OPEN_ALWAYS and then cutting: CREATE_ALWAYS refuses hidden or system files.
    const HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A newly opened handle sits at offset 0, so setting the end there cuts an existing file to
    // nothing; a new file is already empty.
    const bool emptied = ::SetEndOfFile(file) != 0;
    ::CloseHandle(file);
    return emptied;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // "N": not inherited by children.
    return ::_wfopen(win32::Widen(path).c_str(), win32::Widen(std::string(mode) + "N").c_str());
}

bool RenameFile(const std::string& from, const std::string& to) {
    // An existing target is replaced. Without MOVEFILE_COPY_ALLOWED, a move to another volume
    // fails.
    return ::MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING) != 0;
}

// Copies the source onto the end of an existing target in 1 MiB blocks.
bool AppendFileContents(const std::string& sourcePath, const std::string& targetPath) {
    const HANDLE source = ::CreateFileW(win32::Widen(sourcePath).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    // OPEN_EXISTING makes a missing target fail. FILE_APPEND_DATA alone puts every write at the
    // end.
    const HANDLE target =
        ::CreateFileW(win32::Widen(targetPath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        ::CloseHandle(source);
        return false;
    }
    std::vector<char> block(1 << 20);
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(source, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        DWORD put = 0;
        // A short write counts as failure, and the bytes already appended stay in the target.
        if (!::WriteFile(target, block.data(), got, &put, nullptr) || put != got) {
            ok = false;
            break;
        }
    }
    ::CloseHandle(source);
    // A failed close of the target fails the call as well.
    if (!::CloseHandle(target)) ok = false;
    return ok;
}

bool EmptyOpenFile(std::FILE* file) {
    // Buffered stream data is written out first; then the descriptor behind the stream is cut to
    // zero length.
    return std::fflush(file) == 0 && ::_chsize_s(::_fileno(file), 0) == 0;
}

}  // namespace platform
