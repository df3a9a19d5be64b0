/*
 * Creates and checks folders only the effective user can use: real directories, opened without
 * following links, owned by that user with no group or other permission bits. UserRuntimeFolder
 * vets XDG_RUNTIME_DIR; NamedPrivateFolder makes a named folder there or, without it, in the
 * temporary folder tagged with the user id; PrivateFolder turns to a random mkdtemp folder when
 * that name is taken. CopyIntoPrivateFolder writes a hidden partial file and renames it over the
 * target name.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/posix/descriptor.h"

namespace platform {
namespace {

// Opens a folder itself, never through a link.
int OpenFolder(const std::string& path) {
    // O_NOFOLLOW refuses a link as the last component and O_DIRECTORY anything but a folder, so
    // the later fstat checks see the folder itself.
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsOursAndClosed(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool CopyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(got))) return false;
    }
}

std::string WithSeparator(std::string path) {
    if (!path.ends_with(kPathSeparator)) path.push_back(kPathSeparator);
    return path;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    // An existing entry is accepted here only to be checked through the descriptor below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    const Descriptor folder(OpenFolder(path));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    // Stray group or other bits are removed only on a folder already ours, so 0755 becomes 0700.
    if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0) return false;
    return true;
}

std::string UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    std::string path = runtime;
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !IsOursAndClosed(info)) return {};
    return path;
}

std::string NamedPrivateFolder(std::string_view name) {
    if (name.empty()) return {};
    const std::string runtime = UserRuntimeFolder();
    const std::string path =
        runtime.empty() ? TempDirectory() + std::string(name) + "." + std::to_string(::geteuid())
                        : runtime + kPathSeparator + std::string(name);
    return EnsurePrivateFolder(path) ? WithSeparator(path) : std::string();
}

std::string PrivateFolder(std::string_view name) {
    if (name.empty()) return {};
    const std::string named = NamedPrivateFolder(name);
    // With a runtime folder, a failure there is final; only in the temporary folder, where another
    // user may hold the name, is a fresh folder tried.
    if (!named.empty() || !UserRuntimeFolder().empty()) return named;
    // The name is held by someone else: a folder of our own beside it.
    std::string fresh = TempDirectory() + std::string(name) + ".XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr) return {};
    return EnsurePrivateFolder(fresh) ? WithSeparator(fresh) : std::string();
}

bool CopyIntoPrivateFolder(const std::string& source, const std::string& folder,
                           const std::string& name) {
    if (name.empty() || name.find(kPathSeparator) != std::string::npos) return false;
    const Descriptor dir(OpenFolder(folder));
    struct stat info {};
    if (!dir.valid() || ::fstat(dir.get(), &info) != 0 || !IsOursAndClosed(info)) return false;

    // Whatever the copy could not replace must not be run in its stead.
    const auto fail = [&](const std::string& partial) {
        if (!partial.empty()) ::unlinkat(dir.get(), partial.c_str(), 0);
        ::unlinkat(dir.get(), name.c_str(), 0);
        return false;
    };

    const Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceInfo {};
    if (!from.valid() || ::fstat(from.get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        return fail({});
    }
    // For name "tool" in process 42 this is ".tool.42.part"; a leftover of that name is removed
    // first because O_EXCL would refuse it.
    const std::string partial = "." + name + "." + std::to_string(::getpid()) + ".part";
    ::unlinkat(dir.get(), partial.c_str(), 0);
    int fd = ::openat(dir.get(), partial.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return fail({});
    const bool written = CopyContents(from.get(), fd) && ::fchmod(fd, 0700) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) return fail(partial);
    // The rename swaps the finished copy in under the final name in one step.
    if (::renameat(dir.get(), partial.c_str(), dir.get(), name.c_str()) != 0) return fail(partial);
    return true;
}

}  // namespace platform
