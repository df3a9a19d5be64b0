/*
 * Lets another thread abort libcurl transfers at once. Attach installs socket callbacks so every
 * socket the handle opens is recorded. Perform runs the handle in its own multi handle so that its
 * wait can be woken. Stop then sets the flag, shuts down the recorded sockets and wakes every
 * registered multi handle, with one mutex guarding the flag, the sockets and the multi handles.
 * Clear re-arms the object for a new transfer.
 */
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

CURLcode TransferStop::Perform(CURL* handle) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    {
        std::lock_guard lock(mutex_);
        // Registered so Stop can wake this wait; it is removed below before the multi handle is
        // freed, so Stop never wakes a released one.
        transfers_.insert(multi);
    }
    CURLcode result = CURLE_OK;
    int running = 1;
    for (;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) break;
        // Checked after every step, so a Stop that lands between the poll and the next perform is
        // still seen within one pass.
        if (Stopped()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns when a socket is ready, a time-out of the transfer is due,
        // or Stop() wakes it.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    if (running == 0) {
        int left = 0;
        // The transfer's own result is found only in its done message; a break before completion
        // keeps the code set in the loop.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        transfers_.erase(multi);
    }
    curl_multi_remove_handle(multi, handle);
    curl_multi_cleanup(multi);
    return result;
}

void TransferStop::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The socket stays open (libcurl closes it through CloseSocket), so
        // its number cannot pass to another file meanwhile.
        for (const curl_socket_t socket : sockets_) platform::ShutdownSocket(socket);
        for (CURLM* multi : transfers_) curl_multi_wakeup(multi);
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
    // True when the whole pause passed; false as soon as Stop runs, so a Stop 200 ms into a 2000
    // ms pause returns false at that moment.
    return !changed_.wait_for(lock, pause, [this] { return stopped_; });
}

curl_socket_t TransferStop::OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* stop = static_cast<TransferStop*>(self);
    std::lock_guard lock(stop->mutex_);
    // After Stop no new connection can start, so a retry or a redirect cannot slip past it.
    if (stop->stopped_) return CURL_SOCKET_BAD;
    const curl_socket_t socket = static_cast<curl_socket_t>(
        platform::OpenSocket(address->family, address->socktype, address->protocol));
    if (socket != CURL_SOCKET_BAD) stop->sockets_.insert(socket);
    return socket;
}

int TransferStop::CloseSocket(void* self, curl_socket_t socket) {
    auto* stop = static_cast<TransferStop*>(self);
    std::lock_guard lock(stop->mutex_);
    // Removed from the set under the lock before it is closed, so Stop never shuts down a number
    // that was already closed.
    stop->sockets_.erase(socket);
    return platform::CloseSocket(socket);
}
