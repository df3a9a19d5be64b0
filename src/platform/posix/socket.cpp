/*
 * Thin POSIX wrappers for sockets. They open sockets with close-on-exec so that spawned children
 * do not inherit them, shut sockets down and close them, and turn errno values into a refusal
 * check and a message text.
 */
#include "platform/socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

bool IsConnectionRefused(long error) {
    return error == ECONNREFUSED;
}

std::string SocketErrorText(long error) {
    return std::generic_category().message(static_cast<int>(error));
}

}  // namespace platform
