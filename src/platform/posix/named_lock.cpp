#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/known_folders.h"
#include "platform/private_folder.h"

namespace platform {

NamedLock::NamedLock(std::string name) : name_(std::move(name)) {}

NamedLock::~NamedLock() {
    Release();
}

std::string NamedLock::LockFilePath(const std::string& name) {
    std::string fileName = name;
    for (char& c : fileName) {
        if (c == '/') c = '_';
    }
    const std::string runtime = UserRuntimeFolder();
    if (!runtime.empty()) return runtime + "/" + fileName + ".lock";
    // Without one, a private folder of its own in the temporary folder; when
    // someone else holds that name, one in the user's configuration folder,
    // so that every copy of ours still finds the same lock.
    std::string folder = NamedPrivateFolder(fileName);
    if (folder.empty()) {
        const std::string config = ConfigHomeDirectory();
        const std::string fallback = config + "/" + fileName;
        if (!config.empty() && EnsurePrivateFolder(fallback)) folder = fallback + "/";
    }
    return folder.empty() ? std::string() : folder + "lock";
}

bool NamedLock::Held() const {
    return fd_ >= 0;
}

bool NamedLock::TryAcquire() {
    if (fd_ >= 0) return true;
    const std::string path = LockFilePath(name_);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
