#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file opened for reading at any offset, closed with the object. It is not
// inherited by children.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const;
    // Bytes read at the offset (at most size), 0 at the end, -1 on an error.
    long long ReadAt(uint64_t offset, char* buffer, size_t size);

private:
    intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
};

// A whole file mapped read-only into memory, unmapped with the object.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file cannot be opened or mapped. An empty file maps to
    // no bytes (data() is null).
    bool Open(const std::string& path);
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
