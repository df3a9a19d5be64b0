#pragma once

#ifdef VANTYX_HAS_SOUP
#include <gio/gio.h>
#endif

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "app/install_events.h"
#include "download/download_settings.h"
#include "download/downloader.h"
#include "download/failure_text.h"
#ifdef VANTYX_HAS_SOUP
#include "download/gobject_ptr.h"
#else
#include "download/transfer_stop.h"
#endif
#include "download/run_thread.h"

class WinHttpClient;

// The downloader on the system's HTTP stack: each run makes one GET through a
// new WinHttpClient into a fresh temporary file, which replaces the package
// file only when the whole body of a successful response is in it. It reports
// like the libcurl downloaders: 1001 at the start of a run, 1002 from the
// bytes stored against the announced length, and one of 1003, 1004 or 1005 at
// the end; the package's MD5 is checked against the final URL's digest folder,
// with one restart per downloader for a mismatch.
class WinHttpDownloader : public CDownloader {
public:
    WinHttpDownloader(EventCallback callback, std::string url, std::string filePath,
                      DownloadSettings settings = DownloadSettings::FromConfig());
    ~WinHttpDownloader();

    void Start() override;
    void Stop() override;
    std::string FailureReason() const override { return reason.Get(); }
    uint64_t ExpectedBytes() const override { return announcedLength; }

    // Waits until no run is going on; for programs and tests that end after
    // the final event.
    void Wait() { thread.Wait(); }

    // The file the body is written to before it becomes the package.
    std::string TemporaryPath() const { return filePath + ".part"; }

private:
    void Run();
    // Downloads into the package file. On failure, `failure` is the event
    // value: the HTTP status of an error page, else the client's error.
    bool Download(double& failure, std::string& finalUrl);
    void Send(int32_t code, double value, std::string_view text);
    bool Stopping();

    EventCallback callback;
    std::string filePath;
    std::string url;
    DownloadSettings settings;
    RunThread thread;
    bool retried = false;
    SharedText reason;
    std::atomic<uint64_t> announcedLength{0};

    std::mutex stopMutex;    // one Stop() at a time
    std::mutex clientMutex;  // guards stopping and client
    bool stopping = false;
    WinHttpClient* client = nullptr;     // the request in flight
    // Stopped by Stop(): ends the fetch of the package's signature.
#ifdef VANTYX_HAS_SOUP
    GObjectPtr<GCancellable> signatureStop{g_cancellable_new()};
#else
    TransferStop signatureStop;  // the signature comes through libcurl here
#endif
    std::atomic<bool> succeeded{false};  // the last run delivered 1003
};
