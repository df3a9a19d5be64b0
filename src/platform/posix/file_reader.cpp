/*
 * Gives read-only access to files: ReadOnlyFile keeps a descriptor for positioned reads,
 * MappedFile maps a whole file privately into memory. A closed ReadOnlyFile holds a negative
 * handle, which its methods test.
 */
#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool ReadOnlyFile::Open(const std::string& path) {
    // Reopening closes the earlier file; a failed open leaves the object closed.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return handle_ >= 0;
}

bool ReadOnlyFile::IsOpen() const {
    return handle_ >= 0;
}

long long ReadOnlyFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got =
            ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
        // Retried only on EINTR; pread leaves the descriptor's offset untouched.
        if (got >= 0 || errno != EINTR) return got;
    }
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
}

bool MappedFile::Open(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        ::close(file);
        return false;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    void* mapped = nullptr;
    // An empty file is not mapped, as mmap refuses length zero; data_ stays null with size 0.
    if (size > 0) {
        mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
        if (mapped == MAP_FAILED) {
            ::close(file);
            return false;
        }
    }
    ::close(file);
    data_ = static_cast<const unsigned char*>(mapped);
    size_ = size;
    return true;
}

}  // namespace platform
