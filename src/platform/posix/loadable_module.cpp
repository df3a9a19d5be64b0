#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/posix/descriptor.h"

namespace platform {
namespace {

// Kernels from 6.3 on want an executable in-memory file asked for as such;
// older ones refuse the flag, and then get the call without it.
constexpr unsigned kMemfdExec = 0x0010U;  // MFD_EXEC

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Writes the whole image; the errno of the failure otherwise.
int WriteAll(int fd, std::span<const unsigned char> data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        data = data.subspan(static_cast<size_t>(put));
    }
    return 0;
}

void* OpenPath(const std::string& path, std::string& error) {
    // RTLD_LOCAL: the module's libraries are not seen by later lookups of the
    // program's own; RTLD_NOW: a missing symbol fails here, not in the middle
    // of a call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "cannot open " + path;
    }
    return handle;
}

// The image in a fresh file of the private folder, opened and removed again.
void* OpenThroughFolder(std::span<const unsigned char> image, const std::string& name,
                        const std::string& folder, std::string& error) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!dir.valid() || ::fstat(dir.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = "the temporary folder " + folder + " is not a private folder of ours";
        return nullptr;
    }
    // The loader knows a library by its path, so each file gets a name of its
    // own even after the one before has been removed.
    static std::atomic<unsigned> files{0};
    std::string fileName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        fileName = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(files++);
        fd = ::openat(dir.get(), fileName.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create a file for " + name + " in " + folder + ": " + ErrorText(errno);
        return nullptr;
    }
    const int written = WriteAll(fd, image);
    const bool closed = ::close(fd) == 0;
    void* handle = nullptr;
    if (written != 0 || !closed) {
        error = "cannot write " + name + " to " + folder + ": " +
                ErrorText(written != 0 ? written : EIO);
    } else {
        handle = OpenPath(folder + (folder.ends_with('/') ? "" : "/") + fileName, error);
    }
    ::unlinkat(dir.get(), fileName.c_str(), 0);
    return handle;
}

}  // namespace

LoadableModule LoadableModule::Open(const std::string& path) {
    LoadableModule module;
    module.handle_ = OpenPath(path, module.error_);
    return module;
}

LoadableModule LoadableModule::OpenFromMemory(std::span<const unsigned char> image,
                                              const std::string& name,
                                              const std::function<std::string()>& privateFolder) {
    LoadableModule module;
    int memfd = ::memfd_create(name.c_str(), MFD_CLOEXEC | kMemfdExec);
    if (memfd < 0 && errno == EINVAL) memfd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    const int memfdError = memfd < 0 ? errno : 0;
    if (memfd >= 0) {
        Descriptor file(memfd);
        if (const int written = WriteAll(file.get(), image); written != 0) {
            module.error_ = "cannot write " + name + " to memory: " + ErrorText(written);
            return module;
        }
        // The loader opens it by its path under /proc, which is there unless
        // /proc is not mounted; then the folder serves as if memfd were missing.
        const std::string path = "/proc/self/fd/" + std::to_string(file.get());
        if (::access(path.c_str(), R_OK) == 0) {
            module.handle_ = OpenPath(path, module.error_);
            // The loader knows a library by its path: while the module is
            // loaded, which is until the process ends, the descriptor stays
            // open, so that no later module gets its number and is taken for it.
            if (module.handle_ != nullptr) file.release();
            return module;
        }
    }
    const std::string folder = privateFolder ? privateFolder() : std::string();
    if (folder.empty()) {
        module.error_ = "cannot load " + name + ": " +
                        (memfdError != 0 ? "memfd_create: " + ErrorText(memfdError)
                                         : std::string("/proc is not mounted")) +
                        ", and there is no private temporary folder to write it to";
        return module;
    }
    module.handle_ = OpenThroughFolder(image, name, folder, module.error_);
    return module;
}

void* LoadableModule::Symbol(const char* name) {
    if (handle_ == nullptr) return nullptr;
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        const char* error = ::dlerror();
        error_ = error != nullptr ? error : std::string("no symbol ") + name;
    }
    return address;
}

}  // namespace platform
