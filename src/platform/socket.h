#pragma once

#include <cstdint>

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

}  // namespace platform
