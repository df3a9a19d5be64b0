#pragma once

#include <string>

namespace platform {

// A lock held by at most one process of this user at a time, named by text.
// On Windows, a named mutex in the session's namespace that exists while a
// holder keeps it open. On POSIX, an exclusive flock on a lock file named
// after it in the user's runtime folder, or, without one, in a private folder
// named after it in the temporary folder (NamedPrivateFolder) or, should
// another user hold that name, in the user's configuration folder: where no
// other user can plant or hold it. The system releases it when the holding
// process ends, however it ends.
class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock without waiting. True when this object holds it now
    // (also when it held it already); false when another holder has it or the
    // lock file cannot be opened.
    bool TryAcquire();
    bool Held() const;
    void Release();

    // The lock file used for a name (the mutex's name on Windows); empty
    // when there is no private place for it.
    static std::string LockFilePath(const std::string& name);

private:
    std::string name_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace platform
