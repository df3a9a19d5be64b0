#pragma once

#include <unistd.h>

namespace platform {

// A file descriptor that is closed when it goes out of scope, unless it was
// released to another owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void release() { fd_ = -1; }

private:
    int fd_;
};

}  // namespace platform
