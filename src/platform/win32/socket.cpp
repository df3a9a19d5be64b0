#include "platform/socket.h"

#include <winsock2.h>

namespace platform {

SocketHandle OpenSocket(int family, int type, int protocol) {
    return static_cast<SocketHandle>(::WSASocketW(
        family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

int CloseSocket(SocketHandle socket) {
    return ::closesocket(static_cast<SOCKET>(socket));
}

}  // namespace platform
