/*
 * Two read-only views of a file: ReadOnlyFile reads at explicit offsets through a kept handle, and
 * MappedFile maps the whole file into memory. Both open with full sharing, so other processes may
 * write, rename or delete the file meanwhile. The handle is kept as intptr_t, where -1, the value
 * of INVALID_HANDLE_VALUE, means none.
 */
#include "platform/file_reader.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

HANDLE OpenForReading(const std::string& path) {
    return ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ReadOnlyFile::Open(const std::string& path) {
    // Reopening closes any earlier handle first, so after a failed open the object is closed.
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = reinterpret_cast<intptr_t>(OpenForReading(path));
    return handle_ != -1;
}

bool ReadOnlyFile::IsOpen() const {
    return handle_ != -1;
}

long long ReadOnlyFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // Each read is capped at 1 GiB (0x40000000) so that the size fits a DWORD; a larger request
    // returns fewer bytes.
    const DWORD wanted = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    // The offset travels in OVERLAPPED, so no shared file position is used. The result is the
    // bytes read, 0 at end of file, or -1 on error.
    if (::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got, &at)) return got;
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::UnmapViewOfFile(data_);
}

bool MappedFile::Open(const std::string& path) {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return false;
    }
    // An empty file cannot be mapped. Success is returned and data_ and size_ are left as they
    // were.
    if (size.QuadPart == 0) {
        ::CloseHandle(file);
        return true;
    }
    const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ::CloseHandle(file);
    if (mapping == nullptr) return false;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ::CloseHandle(mapping);  // the view keeps the mapping
    if (view == nullptr) return false;
    data_ = static_cast<const unsigned char*>(view);
    size_ = static_cast<size_t>(size.QuadPart);
    return true;
}

}  // namespace platform
