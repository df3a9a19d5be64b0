/*
 * Windows form of RefusingPort: Winsock sockets bound to a kernel-chosen loopback port without
 * listening, on IPv4 always and on ::1 when that bind works.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "support/refusing_port.h"

namespace testsupport {
namespace {

SOCKET Socket(int family) {
    // The function-local static runs WSAStartup once, on first use. If it fails, every call
    // returns INVALID_SOCKET and the constructor throws.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(family, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
}

}  // namespace

RefusingPort::RefusingPort() {
    const SOCKET v4 = Socket(AF_INET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (v4 == INVALID_SOCKET ||
        ::bind(v4, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(v4, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (v4 != INVALID_SOCKET) ::closesocket(v4);
        throw std::runtime_error("cannot reserve a port");
    }
    // The SOCKET is kept in intptr_t so the header needs no Winsock types. A failed IPv6 side
    // leaves v6_ at -1.
    v4_ = static_cast<intptr_t>(v4);
    port_ = ntohs(address.sin_port);
    // Names under .localhost resolve to ::1 as well; keep that side shut too.
    const SOCKET v6 = Socket(AF_INET6);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_addr = in6addr_loopback;
    address6.sin6_port = htons(static_cast<u_short>(port_));
    if (v6 != INVALID_SOCKET &&
        ::bind(v6, reinterpret_cast<sockaddr*>(&address6), sizeof address6) == 0) {
        v6_ = static_cast<intptr_t>(v6);
    } else if (v6 != INVALID_SOCKET) {
        ::closesocket(v6);
    }
}

RefusingPort::~RefusingPort() {
    if (v4_ >= 0) ::closesocket(static_cast<SOCKET>(v4_));
    if (v6_ >= 0) ::closesocket(static_cast<SOCKET>(v6_));
}

}  // namespace testsupport
