#include "platform/socket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

SocketHandle OpenSocket(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(socket, SHUT_RDWR);
}

int CloseSocket(SocketHandle socket) {
    return ::close(socket);
}

}  // namespace platform
