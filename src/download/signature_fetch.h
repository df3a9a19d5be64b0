#pragma once

#include <cstddef>
#include <string>

#include "download/download_settings.h"
#include "download/transfer_stop.h"

typedef struct _GCancellable GCancellable;

// The small GET that fetches a package's signature file, on the same HTTP
// stack, with the same certificate checks, redirect rules and proxy rules as
// the download of the package itself. It is bounded: a body longer than
// kMaxSignatureBytes or a request that takes longer than kSignatureTimeoutMs
// fails.
inline constexpr size_t kMaxSignatureBytes = 16 * 1024;
inline constexpr unsigned kSignatureTimeoutMs = 30000;

struct FetchedSignature {
    bool ok = false;
    std::string body;   // when ok
    std::string error;  // what went wrong, for the log
};

// What ends a fetch in flight when the downloader that asked for it is stopped.
struct FetchStop {
    TransferStop* curl = nullptr;  // the libcurl downloader's stop
    GCancellable* soup = nullptr;  // cancelled by the libsoup downloader's Stop()
};

// Through libcurl, as the single-stream and segmented downloaders.
FetchedSignature FetchSignatureWithCurl(const std::string& url, const DownloadSettings& settings,
                                        TransferStop* stop = nullptr);

#ifdef VANTYX_HAS_SOUP
// Through libsoup, as the downloader on the system's HTTP stack: directly,
// and through the system's proxy for the address when that fails.
FetchedSignature FetchSignatureWithSoup(const std::string& url, const DownloadSettings& settings,
                                        GCancellable* stop = nullptr);
#endif
