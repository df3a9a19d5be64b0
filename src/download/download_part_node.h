#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "download/digest_pipe.h"

// One byte range of the segmented downloader: its part file, where the next
// byte goes, and the libcurl handle its attempts reuse.
struct DownloadPartNode {
    FILE* file = nullptr;
    int64_t first = 0;     // package offset of the range's first byte
    int64_t position = 0;  // package offset of the next byte to store
    int64_t last = 0;      // package offset of the range's last byte
    CURL* curl = nullptr;
    std::string url;
    std::string partPath;
    std::string failureText;  // why the last attempt failed, in words
    int writeError = 0;       // errno of the last short write into the part file
    int32_t result = -1;  // -1 pending, -2 no part file, 0 complete, else libcurl's code
    std::atomic<int64_t> downloaded{0};

    // The first range is hashed while it arrives; `digest` then follows the
    // whole part file.
    bool hashing = false;
    bool followsNext = false;  // `digest` already follows the next part file
    DigestPipe digest;

    // What the current response said about itself, checked before its first
    // byte is stored.
    std::string contentRange;
    bool answerChecked = false;

    bool Complete() const { return position > last; }
};
