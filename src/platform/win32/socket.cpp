/*
 * Thin wrappers around Winsock: sockets are made overlapped and not inheritable by child
 * processes, can be shut down and closed, and their error codes are turned into text.
 */
#include "platform/socket.h"

#include <winsock2.h>

#include "platform/win32/wide_text.h"

namespace platform {

SocketHandle OpenSocket(int family, int type, int protocol) {
    // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of any child this process starts. On failure
    // the result is INVALID_SOCKET cast to SocketHandle.
    return static_cast<SocketHandle>(::WSASocketW(
        family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

void ShutdownSocket(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

int CloseSocket(SocketHandle socket) {
    // Returns 0, or SOCKET_ERROR with the reason available from WSAGetLastError.
    return ::closesocket(static_cast<SOCKET>(socket));
}

bool IsConnectionRefused(long error) {
    return error == WSAECONNREFUSED;
}

std::string SocketErrorText(long error) {
    // The C library's words for the errors a download meets, so that a
    // reason reads the same on every system; the system's message otherwise.
    switch (error) {
        case WSAECONNREFUSED:
            return "Connection refused";
        case WSAETIMEDOUT:
            return "Connection timed out";
        case WSAEHOSTUNREACH:
            return "No route to host";
        case WSAENETUNREACH:
            return "Network is unreachable";
        case WSAENETDOWN:
            return "Network is down";
        case WSAECONNRESET:
            return "Connection reset by peer";
        case WSAECONNABORTED:
            return "Software caused connection abort";
        case WSAEADDRNOTAVAIL:
            return "Cannot assign requested address";
        case WSAEACCES:
            return "Permission denied";
        default:
            break;
    }
    // Any other code gets the system's message, without its trailing line break.
    return win32::ErrorText(static_cast<unsigned long>(error));
}

}  // namespace platform
