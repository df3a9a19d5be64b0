#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "download/download_settings.h"

// Words for why a download failed, for a person to act on: the network,
// HTTP or system error behind a downloader's numbered failure.

// "connection refused by 127.0.0.1:9": where the URL points.
std::string ConnectionRefusedText(std::string_view url);
// "cannot resolve the host of example.com".
std::string UnresolvedHostText(std::string_view url);
// "the certificate of example.com:443 is not trusted": the server's
// certificate failed the check (authority, name or dates).
std::string UntrustedCertificateText(std::string_view url);
// "HTTP 404 Not Found from URL".
std::string HttpStatusText(long status, std::string_view url);
// "timed out: no data for 60 s", with the settings' stall limit.
std::string StallText(const DownloadSettings& settings);
// "disk full writing FILE", else "cannot write FILE: <system error>".
std::string WriteFailureText(int error, std::string_view path);
// "digest mismatch: expected X, got Y".
std::string DigestMismatchText(std::string_view expected, std::string_view actual);

// What a finished libcurl request that returned `result` says about its
// failure; an answer outside 200..399 counts as one even when libcurl
// returned 0. Empty when the request succeeded.
std::string CurlFailureText(CURL* handle, int result, const DownloadSettings& settings);

// A reason that one thread writes and another reads.
class SharedText {
public:
    void Set(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    std::string Get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};
