/*
 * Runs one download on a worker thread: Start() launches Run(), which reports the start and calls
 * Download() to fetch the URL through a WinHttpClient into the temporary path. Only a complete
 * successful response is renamed over the package file. Run() then digests the file and passes the
 * MD5 and signature checks to FinishVerifiedRun. Stop() and the worker share clientMutex, which
 * guards the stopping flag and the pointer to the request in flight, so a stop cancels the request
 * whether it arrives before or during it. Send() drops every event once stopping is set, and
 * Stop() clears the flag only after the thread has ended.
 */
#include "download/winhttp_downloader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/debug_log.h"
#include "download/integrity_check.h"
#include "download/package_digest.h"
#include "download/signed_package.h"
#include "download/winhttp_client.h"
#include "platform/file_operations.h"

namespace {
constexpr std::string_view kSource = "WinHttp";
// Progress events are sent when the fraction has grown by this much.
constexpr double kProgressStep = 0.001;
}  // namespace

WinHttpDownloader::WinHttpDownloader(EventCallback callback, std::string url, std::string filePath,
                                     DownloadSettings settings)
    : callback(std::move(callback)),
      filePath(std::move(filePath)),
      url(std::move(url)),
      settings(std::move(settings)) {}

WinHttpDownloader::~WinHttpDownloader() {
    // Joining here keeps Run() from touching members after they are destroyed.
    thread.Wait();
}

void WinHttpDownloader::Start() {
    thread.Start([this] { Run(); });
}

void WinHttpDownloader::Stop() {
    // Serialises whole Stop() calls, so one call's flag reset cannot land in the middle of another
    // call's cancel, wait and file removal.
    std::lock_guard serial(stopMutex);
    {
        std::lock_guard lock(clientMutex);
        // Setting the flag under clientMutex pairs with Download(): either the client is already
        // registered and is cancelled here, or Download() sees the flag when it registers and
        // cancels the client itself.
        stopping = true;
        if (client) client->Cancel();
#ifdef VANTYX_HAS_SOUP
        g_cancellable_cancel(signatureStop.get());
#else
        signatureStop.Stop();
#endif
    }
    // Files are touched only after the worker has ended, so it can no longer write the temporary
    // file or rename it over the package.
    thread.Wait();
    if (!filePath.empty()) {
        // The package survives only when this run delivered success; the temporary file is always
        // removed.
        if (!succeeded) platform::RemoveFile(filePath);
        platform::RemoveFile(TemporaryPath());
    }
    retried = false;
    std::lock_guard lock(clientMutex);
    // Cleared only after the thread has ended, so no event from the stopped run gets through
    // Send().
    stopping = false;
#ifdef VANTYX_HAS_SOUP
    g_cancellable_reset(signatureStop.get());
#else
    signatureStop.Clear();
#endif
}

bool WinHttpDownloader::Stopping() {
    std::lock_guard lock(clientMutex);
    return stopping;
}

void WinHttpDownloader::Send(int32_t code, double value, std::string_view text) {
    // A stopped run reports nothing more.
    if (Stopping()) return;
    // Success is recorded only for an event that is actually delivered, which decides whether
    // Stop() keeps the file.
    if (code == DL_CODE_SUCCESS) succeeded = true;
    if (callback) callback(code, value, text);
}

void WinHttpDownloader::Run() {
    // Reset at each run so an earlier success does not protect this run's file from Stop().
    succeeded = false;
    // A restart asked for by a run that is being stopped does not begin.
    if (Stopping()) return;
    Send(DL_CODE_START, 1.0, "");
    if (filePath.empty()) {
        reason.Set("no place to store the package");
        Send(DL_CODE_FAIL, 1.0, "");
        return;
    }
    // Download() sets this on failure to the HTTP status, the client error or errno, which becomes
    // the fail event's value.
    double failure = 0.0;
    std::string finalUrl;
    if (!Download(failure, finalUrl)) {
        Send(DL_CODE_FAIL, failure, kSource);
        return;
    }

    // One read of the file gives the MD5 and, for the signature, the BLAKE2b.
    const FileDigests digests = DigestFile(filePath, settings.ChecksSignatures());
    // The first lambda deletes the file before forwarding a retry or fail. The second runs the
    // signature check, whose fetch signatureStop lets Stop() cut short.
    FinishVerifiedRun(
        GetUrlMd5(finalUrl), digests.md5, retried, kSource, reason,
        [this](int32_t code, double value, std::string_view text) {
            // A package refused is never left where it could be run; a
            // restart downloads it again.
            if (code == DL_CODE_RETRY || code == DL_CODE_FAIL) platform::RemoveFile(filePath);
            Send(code, value, text);
        },
        [&] {
#ifdef VANTYX_HAS_SOUP
            return AcceptSignedPackage(settings, SignatureTransport::kSoup, finalUrl, filePath,
                                       digests.blake2b, FetchStop{nullptr, signatureStop.get()});
#else
            return AcceptSignedPackage(settings, SignatureTransport::kLibcurl, finalUrl, filePath,
                                       digests.blake2b, FetchStop{&signatureStop, nullptr});
#endif
        });
}

bool WinHttpDownloader::Download(double& failure, std::string& finalUrl) {
    // ExpectedBytes() reads 0 until a 2xx response announces a length.
    announcedLength = 0;
    const std::string temporary = TemporaryPath();
    // The client appends; the body must land in an empty file.
    platform::RemoveFile(temporary);

    WinHttpClient client(url);
    client.responseFilePath = temporary;
    client.ignoreCertificateErrors = settings.insecureTls;
    client.caFile = settings.caFile;
    // No step waits longer than the stall limit for the server.
    const auto limit = static_cast<unsigned>(settings.StallMilliseconds());
    // A resolve timeout of 0 is replaced by the limit, since min would keep the 0. For example, a
    // limit of 30000 with a receive timeout of 60000 gives 30000.
    client.resolveTimeout =
        client.resolveTimeout == 0 ? limit : std::min(client.resolveTimeout, limit);
    client.connectTimeout = std::min(client.connectTimeout, limit);
    client.sendTimeout = std::min(client.sendTimeout, limit);
    client.receiveTimeout = std::min(client.receiveTimeout, limit);
    {
        std::lock_guard lock(clientMutex);
        // Registered under the lock so Stop() can cancel it; if the stop came first, the request
        // is cancelled before it starts.
        this->client = &client;
        if (stopping) client.Cancel();
    }
    // Clears the pointer on every return path before the stack client is destroyed, so Stop()
    // never cancels a dead object.
    struct Untrack {
        WinHttpDownloader* owner;
        ~Untrack() {
            std::lock_guard lock(owner->clientMutex);
            owner->client = nullptr;
        }
    } untrack{this};
    double reported = 0.0;
    client.onBodyProgress = [&](uint64_t bytes) {
        // The body of an error page is no progress of the package.
        if (client.contentLength == 0 || !client.statusCode.starts_with('2')) return;
        announcedLength = client.contentLength;
        // Clamped so a body longer than announced never reports more than 1.0.
        const double fraction = std::min(1.0, double(bytes) / double(client.contentLength));
        // Events fire only at steps of 0.001 plus once at 1.0; with 1,000,000 bytes announced,
        // that is about one per 1000 bytes.
        if (fraction - reported >= kProgressStep || (fraction == 1.0 && reported < 1.0)) {
            reported = fraction;
            Send(DL_CODE_PROGRESS, fraction, "");
        }
    };

    const bool received = client.SendHttpRequest("GET");
    // An unreadable status code gives 0 and falls into the error branch.
    const int status = received ? std::atoi(client.statusCode.c_str()) : 0;
    if (!received || status < 200 || status > 299) {
        // A failed request or an error page: whatever arrived is not the package.
        platform::RemoveFile(temporary);
        failure = received ? status : client.lastErrorCode;
        if (received) {
            reason.Set(HttpStatusText(status, client.finalUrl.empty() ? url : client.finalUrl));
        } else if (client.lastErrorCode == WinHttpClient::kErrorTimeout) {
            reason.Set(StallText(settings));
        } else if (!client.lastErrorText.empty()) {
            reason.Set(client.lastErrorText);
        } else {
            reason.Set("request failed with error " + std::to_string(client.lastErrorCode) + " (" +
                       url + ")");
        }
        DEBUG_LOG("WinHttpDownLoader status=%s error=%u", client.statusCode.c_str(),
                  client.lastErrorCode);
        return false;
    }
    // A length of 0 means none was announced, so only an announced length is compared with the
    // bytes stored.
    if (client.contentLength != 0 && client.bodyBytes != client.contentLength) {
        platform::RemoveFile(temporary);
        failure = WinHttpClient::kErrorConnectionError;
        reason.Set("the server sent " + std::to_string(client.bodyBytes) + " of " +
                   std::to_string(client.contentLength) + " bytes from " + client.finalUrl);
        DEBUG_LOG("WinHttpDownLoader got %llu of %llu bytes",
                  static_cast<unsigned long long>(client.bodyBytes),
                  static_cast<unsigned long long>(client.contentLength));
        return false;
    }
    // Renaming only now keeps a partial body from ever sitting under the package name.
    if (!platform::RenameFile(temporary, filePath)) {
        failure = errno;
        reason.Set(WriteFailureText(errno, filePath));
        DEBUG_LOG("WinHttpDownLoader cannot replace %s: errno %d", filePath.c_str(), errno);
        platform::RemoveFile(temporary);
        return false;
    }
    // Run() uses the client's finalUrl for the MD5 digest and the signature fetch.
    finalUrl = client.finalUrl;
    return true;
}
