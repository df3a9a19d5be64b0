/*
 * Runs a package download on a thread of its own. Start() launches dlThreadFun, which calls
 * CurlClient::Start() again and again within a point budget and then hands the final URL's digest,
 * the package MD5 and a signature check to FinishVerifiedRun. Every event goes through Send, which
 * goes quiet once the client's TransferStop is set and records a success so that Stop() keeps the
 * package. Stop() sets that stop, waits for the thread, removes the files, forgets the probes and
 * clears the stop so that a later Start() begins afresh.
 */
#include "download/curl_downloader.h"

#include <chrono>

#include "app/debug_log.h"
#include "download/integrity_check.h"
#include "download/signed_package.h"
#include "platform/file_operations.h"

namespace {
// The wait between two attempts. When Pause reports false, the run ends without another event.
constexpr auto kAttemptPause = std::chrono::milliseconds(500);
constexpr std::string_view kSource = "LibCurl";
}  // namespace

CCurlDownloader::CCurlDownloader(EventCallback callback, std::string url, std::string filePath,
                                 DownloadSettings settings)
    : callback(std::move(callback)),
      filePath(filePath),
      url(url),
      client(url, filePath, this, &CCurlDownloader::OnProgress, std::move(settings)) {
    // A new downloader never resumes what another process left behind.
    if (!this->filePath.empty()) platform::RemoveFile(client.GetFilePath(true));
}

CCurlDownloader::~CCurlDownloader() {
    // dlThreadFun uses this object and its client, so a run in flight must end before they go.
    thread.Wait();
}

void CCurlDownloader::Start() {
    thread.Start([this] { dlThreadFun(); });
}

void CCurlDownloader::Stop() {
    std::lock_guard serial(stopMutex);
    TransferStop& stop = client.Stopper();
    // The stop is set before waiting, so the thread's loop ends at its next check instead of
    // spending the rest of its budget.
    stop.Stop();
    thread.Wait();
    if (!filePath.empty()) {
        // succeeded is read only after the thread has ended, so a package delivered with a success
        // event stays and any other is removed.
        if (!succeeded) platform::RemoveFile(filePath);
        platform::RemoveFile(client.GetFilePath(true));
    }
    // The next run begins afresh.
    client.Forget();
    retried = false;
    // Cleared last: until then Send drops events and dlThreadFun returns before doing anything.
    stop.Clear();
}

void CCurlDownloader::DiscardResumeFile() {
    thread.Wait();
    if (!filePath.empty()) platform::RemoveFile(client.GetFilePath(true));
}

void CCurlDownloader::Send(int32_t code, double value, std::string_view text) {
    // A stopped run reports nothing more.
    if (client.Stopper().Stopped()) return;
    if (code == DL_CODE_SUCCESS) succeeded = true;
    if (callback) callback(code, value, text);
}

void CCurlDownloader::OnProgress(void* owner, double speed, double, double percent) {
    // Only a moving transfer is reported, scaled to 0..1; for example, 45 percent goes out as
    // 0.45.
    if (speed > 0.0 && percent <= 100.0) {
        static_cast<CCurlDownloader*>(owner)->Send(DL_CODE_PROGRESS, percent / 100.0, "");
    }
}

void CCurlDownloader::dlThreadFun() {
    succeeded = false;
    // A restart asked for by a run that is being stopped does not begin.
    if (client.Stopper().Stopped()) return;
    Send(DL_CODE_START, 1.0, "");
    if (filePath.empty()) {
        reason.Set("no place to store the package");
        Send(DL_CODE_FAIL, 1.0, "");
        return;
    }
    int32_t result = client.Start();
    int budget = kRetryBudget;
    // Worked example: with 12 points, failures other than code 18 end the run on the sixth failure
    // (12 - 6 * 2 = 0), after six attempts in all; dropped transfers alone allow twelve attempts.
    while (result != 0) {
        if (client.Stopper().Stopped()) return;
        budget -= result == CURLE_PARTIAL_FILE ? 1 : 2;
        if (budget <= 0) {
            reason.Set(client.FailureText());
            // The last libcurl code (or CURL_RESULT_ value) goes out as the value, and the source
            // name as the text.
            Send(DL_CODE_FAIL, result, kSource);
            return;
        }
        DEBUG_LOG("CurlDownLoader Code=%d\r\n", result);
        if (!client.Stopper().Pause(kAttemptPause)) return;
        result = client.Start();
    }
    // A stop that lands between the last attempt and the checks ends the run without an event.
    if (client.Stopper().Stopped()) return;

    FinishVerifiedRun(
        GetUrlMd5(client.RealUrl()), client.PackageMd5(), retried, kSource, reason,
        [this](int32_t code, double value, std::string_view text) {
            // A package refused is never left where it could be run; a
            // restart downloads it again.
            if (code == DL_CODE_RETRY || code == DL_CODE_FAIL) platform::RemoveFile(filePath);
            Send(code, value, text);
        },
        [this] {
            return AcceptSignedPackage(client.Settings(), SignatureTransport::kLibcurl,
                                       client.RealUrl(), filePath, client.PackageBlake2b(),
                                       FetchStop{&client.Stopper(), nullptr});
        });
}
