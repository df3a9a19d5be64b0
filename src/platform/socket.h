#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A network socket, of the type libcurl uses for one on this system.
#ifdef _WIN32
using SocketHandle = std::uintptr_t;  // a SOCKET
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

// Opens a socket that children do not inherit; kNoSocket on failure.
SocketHandle OpenSocket(int family, int type, int protocol);

// Shuts a socket down in both directions: a call blocked on it returns at
// once. The socket stays open.
void ShutdownSocket(SocketHandle socket);

// Closes a socket; 0 when that worked.
int CloseSocket(SocketHandle socket);

// The error number a failed socket call left (errno here, the Winsock error
// on Windows; libcurl reports it as the OS error of a request): whether the
// other side refused the connection, and the error in words. The words are
// the same on every system for the errors a download commonly meets
// ("Connection timed out", "No route to host", ...).
bool IsConnectionRefused(long error);
std::string SocketErrorText(long error);

}  // namespace platform
