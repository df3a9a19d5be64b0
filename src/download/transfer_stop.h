#pragma once

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

// Lets another thread end a downloader's libcurl requests at once. Every
// handle the downloader uses is attached: its sockets are opened and closed
// through this object, so that Stop() can shut down the ones in use and
// refuse new ones, and its transfers run through Perform(), whose wait for
// the sockets Stop() wakes (a request blocked on a silent server fails at
// once; Wine's wait does not notice a socket shut down by another thread).
// The pauses between attempts wait here too, so they end as well.
class TransferStop {
public:
    TransferStop() = default;
    TransferStop(const TransferStop&) = delete;
    TransferStop& operator=(const TransferStop&) = delete;

    // Routes the handle's sockets through this object. The results of the
    // options, ORed.
    int Attach(CURL* handle);

    // Performs the transfer of an attached handle, as curl_easy_perform
    // does; CURLE_ABORTED_BY_CALLBACK once stopped.
    CURLcode Perform(CURL* handle);

    // Ends every request in flight and every pause; later requests fail at
    // once, until Clear().
    void Stop();
    // Lets requests run again, for a new run.
    void Clear();
    bool Stopped() const;

    // Sleeps for `pause` unless stopped; false when stopped.
    bool Pause(std::chrono::milliseconds pause);

private:
    static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int CloseSocket(void* self, curl_socket_t socket);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<curl_socket_t> sockets_;
    std::set<CURLM*> transfers_;  // the multi handles of Perform() calls in flight
    bool stopped_ = false;
};
