#pragma once

#include <cstdint>

namespace testsupport {

// A port on 127.0.0.1 (and ::1 where it can) that refuses connections while
// this object lives: it is bound but nobody listens on it.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    // The bound sockets (descriptors, or Windows sockets), -1 for none.
    intptr_t v4_ = -1;
    intptr_t v6_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
