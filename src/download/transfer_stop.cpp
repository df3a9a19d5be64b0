#include "download/transfer_stop.h"

#include "platform/socket.h"

int TransferStop::Attach(CURL* handle) {
    int result = 0;
    result |= curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &TransferStop::OpenSocket);
    result |= curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    result |= curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &TransferStop::CloseSocket);
    result |= curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
    return result;
}

void TransferStop::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The socket stays open (libcurl closes it through CloseSocket), so
        // its number cannot pass to another file meanwhile.
        for (const curl_socket_t socket : sockets_) platform::ShutdownSocket(socket);
    }
    changed_.notify_all();
}

void TransferStop::Clear() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

bool TransferStop::Stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool TransferStop::Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, pause, [this] { return stopped_; });
}

curl_socket_t TransferStop::OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* stop = static_cast<TransferStop*>(self);
    std::lock_guard lock(stop->mutex_);
    if (stop->stopped_) return CURL_SOCKET_BAD;
    const curl_socket_t socket = static_cast<curl_socket_t>(
        platform::OpenSocket(address->family, address->socktype, address->protocol));
    if (socket != CURL_SOCKET_BAD) stop->sockets_.insert(socket);
    return socket;
}

int TransferStop::CloseSocket(void* self, curl_socket_t socket) {
    auto* stop = static_cast<TransferStop*>(self);
    std::lock_guard lock(stop->mutex_);
    stop->sockets_.erase(socket);
    return platform::CloseSocket(socket);
}
