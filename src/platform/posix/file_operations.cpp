/*
 * Wraps POSIX file calls: status checks, removal, creation, renaming, close-on-exec opening,
 * emptying an open stream and appending one file onto another, each reporting failure as false,
 * nullopt or null.
 */
#include "platform/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {

bool IsReadOnlyFile(const std::string& path) {
    struct stat info {};
    // lstat judges a symbolic link by its own mode, not its target's; a regular file of mode 0444
    // counts as read-only, one of 0644 does not.
    return ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // stat follows links; the change time becomes nanoseconds, so tv_sec 2 with tv_nsec 5 gives
    // 2000000005.
    return FileIdentity{
        static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
        static_cast<int64_t>(info.st_size),
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool CreateEmptyFile(const std::string& path) {
    // An existing file is cut to zero length; 0644 is reduced by the umask.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // The "e" mode letter asks the C library to open with O_CLOEXEC, so child processes do not
    // inherit the stream.
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Inside the kernel where it can.
bool AppendFileContents(const std::string& sourcePath, const std::string& targetPath) {
    constexpr size_t kBlock = 256 * 1024;
    const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    const int target = ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) {
        ::close(source);
        return false;
    }
    off_t out = ::lseek(target, 0, SEEK_END);
    bool ok = out >= 0;
    bool kernelCopy = true;
    std::vector<char> block;
    while (ok) {
        ssize_t got = -1;
        if (kernelCopy) {
            // A null source offset advances the source's own file position, so a fallback to read
            // resumes where the kernel copy stopped; the target is written at out without moving
            // its file position.
            got = ::copy_file_range(source, nullptr, target, &out, kBlock * 16, 0);
            if (got < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                ::lseek(target, out, SEEK_SET);
                continue;
            }
        } else {
            block.resize(kBlock);
            got = ::read(source, block.data(), block.size());
            for (ssize_t done = 0; got > 0 && done < got;) {
                const ssize_t put = ::write(target, block.data() + done, got - done);
                if (put <= 0) {
                    got = -1;
                    break;
                }
                done += put;
            }
        }
        // A read or copy of zero bytes means the source is exhausted; any negative result ends the
        // loop as a failure.
        if (got == 0) break;
        if (got < 0) ok = false;
    }
    ::close(source);
    // A failing close also counts, since a write error can surface there.
    if (::close(target) != 0) ok = false;
    return ok;
}

bool EmptyOpenFile(std::FILE* file) {
    // Buffered bytes are flushed first so they are not written out after the truncation.
    return std::fflush(file) == 0 && ::ftruncate(::fileno(file), 0) == 0;
}

}  // namespace platform
