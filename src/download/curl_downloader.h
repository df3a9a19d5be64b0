#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/install_events.h"
#include "download/curl_client.h"
#include "download/download_settings.h"
#include "download/downloader.h"
#include "download/failure_text.h"
#include "download/run_thread.h"

// The default downloader: one libcurl stream through a CurlClient. A run
// repeats the client's attempts within a budget (a dropped transfer, code 18,
// costs 1 of 12 points, any other failure 2), checks the package's MD5
// against the final URL's digest folder, and asks once per downloader for a
// restart when the digests differ. A run that fails for good keeps the
// temporary file, which the next run of this downloader resumes.
class CCurlDownloader : public CDownloader {
public:
    static constexpr int kRetryBudget = 12;

    CCurlDownloader(EventCallback callback, std::string url, std::string filePath,
                    DownloadSettings settings = DownloadSettings::FromConfig());
    ~CCurlDownloader();

    void Start() override;
    void Stop() override;
    std::string FailureReason() const override { return reason.Get(); }
    uint64_t ExpectedBytes() const override { return client.AnnouncedLength(); }

    // Waits until no run is going on; for programs and tests that end after
    // the final event.
    void Wait() { thread.Wait(); }

    // For a program that ends: once no run is going on, removes the temporary
    // file a failed run kept for a later run that will now never come.
    void DiscardResumeFile();

private:
    static void OnProgress(void* owner, double speed, double reserved, double percent);
    void dlThreadFun();
    void Send(int32_t code, double value, std::string_view text);

    EventCallback callback;
    std::string filePath;
    std::string url;
    CurlClient client;
    RunThread thread;
    bool retried = false;
    SharedText reason;

    std::mutex stopMutex;                // one Stop() at a time
    std::atomic<bool> succeeded{false};  // the last run delivered 1003
};
