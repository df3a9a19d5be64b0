/*
 * Downloads one package with libcurl into a ".part" file beside its final path, resuming from what
 * earlier attempts stored, and renames it into place only when its length matches the announced
 * one. Start first probes with HEAD requests for the address after redirects and the body length,
 * and keeps both for later attempts. Transfer then runs the GET, whose callbacks append to the
 * part file, feed the streamed digest and report progress. One TransferStop is attached to every
 * handle, so a stop ends probes and transfer alike.
 */
#include "download/curl_client.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "app/debug_log.h"
#include "download/curl_options.h"
#include "download/failure_text.h"
#include "download/integrity_check.h"
#include "download/redirect_rules.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"

namespace {

int64_t FileSize(const std::string& path) {
    return platform::FileSize(path);
}

// The common options of the three probes; the results ORed.
int SetProbeOptions(CURL* handle, const std::string& url, const DownloadSettings& settings,
                    TransferStop& stop) {
    // The results are ORed, so any failing option makes the sum non-zero, though the sum is no
    // meaningful code; callers then send no request.
    int result = 0;
    // CURLOPT_NOSIGNAL keeps libcurl from using signals for its timeouts, which is needed in a
    // program with several threads.
    result |= curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    result |= curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // CURLOPT_NOBODY turns the request into a HEAD, so only the headers come back.
    result |= curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    result |= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardCallback);
    result |= ApplyRequestLimits(handle, settings, url);
    // A server that takes the connection and never answers would otherwise
    // hold the probe, and the installer, forever.
    result |= ApplyProbeLimits(handle, settings);
    result |= ApplyTlsSettings(handle, settings);
    result |= stop.Attach(handle);
    return result;
}

}  // namespace

CurlClient::CurlClient(std::string url, std::string filePath, void* owner, ProgressSink sink,
                       DownloadSettings settings)
    : url(std::move(url)),
      filePath(std::move(filePath)),
      owner(owner),
      progressSink(sink),
      settings(std::move(settings)) {
    EnsureCurlInitialised();
}

CurlClient::~CurlClient() {
    // Only the part file is removed; a finished package at filePath stays.
    if (!filePath.empty()) platform::RemoveFile(GetFilePath(true));
    abort = true;
}

std::string CurlClient::GetFilePath(bool part) const {
    return part ? filePath + ".part" : filePath;
}

int32_t CurlClient::Start() {
    DEBUG_LOG("start download\r\n");
    const std::string tempPath = GetFilePath(true);
    int32_t result = 0;
    // State from the previous attempt is cleared. realUrl and fileLength are kept, so a retry can
    // skip the probes.
    streamedMd5.clear();
    failureText.clear();
    probeFailure.clear();
    writeError = 0;
    if (stop.Stopped()) return CURLE_ABORTED_BY_CALLBACK;

    // Probing happens when there is no cached address, or when the cached length is below
    // kMinPackageLength; that includes the unknown length -1.
    if (realUrl.empty() || fileLength < kMinPackageLength) {
        if (CURL* handle = Head(url)) {
            realUrl = GetRealUrl(handle);
            fileLength = GetDownloadFileLength(handle);
            curl_easy_cleanup(handle);
        }
        // A server that did not answer in time, or a stop, ends the attempt
        // here instead of being asked twice more.
        if (probeResult == CURLE_OPERATION_TIMEDOUT || stop.Stopped()) {
            result = stop.Stopped() ? CURLE_ABORTED_BY_CALLBACK : probeResult;
            realUrl.clear();
            fileLength = -1.0;
        }
    }
    // These are the fallback probes. A second HEAD that follows redirects finds the address (the
    // URL itself when that fails), then a HEAD on that address reads its length.
    if (result == 0 && (realUrl.empty() || fileLength < kMinPackageLength)) {
        realUrl = GetRealUrl_Str(url);
        if (!realUrl.empty()) fileLength = GetDownloadFileLength_Str(realUrl);
        // For a length that is too short or unknown, the probe's own failure text is preferred;
        // otherwise the text names the length.
        if (fileLength < kMinPackageLength) {
            result = CURL_RESULT_TOO_SMALL;
            failureText = probeFailure;
            if (failureText.empty() && fileLength < 0) {
                failureText = "no length for the package from " + realUrl;
            } else if (failureText.empty()) {
                failureText = "the package at " + realUrl + " is only " +
                              std::to_string(static_cast<long long>(fileLength)) +
                              " bytes (at least 1 MiB expected)";
            }
        }
    }
    if (result == 0 && Downgrades(url, realUrl)) {
        // A failed probe may have reported where a refused redirect pointed.
        DEBUG_LOG("refused the redirect from %s to %s", url.c_str(), realUrl.c_str());
        failureText = "refused redirect from " + url + " to " + realUrl;
        // Clearing realUrl makes the next attempt probe again.
        realUrl.clear();
        result = CURLE_UNSUPPORTED_PROTOCOL;
    }
    if (result == 0) {
        announcedLength = static_cast<uint64_t>(fileLength);
        result = Transfer(tempPath);
        // writeError holds the errno that WriteCallback saw when fwrite came up short.
        if (result == CURLE_WRITE_ERROR && curl) {
            failureText = WriteFailureText(writeError, tempPath);
        } else if (result != 0 && curl && failureText.empty()) {
            failureText = CurlFailureText(curl, result, settings);
        }
    }

    DEBUG_LOG("error:%d:%s\r\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
    // The handle is cleaned up before the file is closed, and both are reset so that a later Start
    // begins with neither.
    if (curl) {
        curl_easy_cleanup(curl);
        curl = nullptr;
    }
    if (file) {
        // Bytes still buffered are part of the package: a failed flush fails
        // the attempt instead of passing an incomplete file on.
        if (std::fclose(file) != 0 && result == 0) {
            result = CURLE_WRITE_ERROR;
            failureText = WriteFailureText(errno, tempPath);
        }
        file = nullptr;
    }
    // Only a transfer that ended without error has its size compared with the announced length.
    if (result == 0) result = CheckLength(tempPath);
    if (result == CURLE_RANGE_ERROR) {
        // The server will not resume: start the next attempt from zero.
        platform::CreateEmptyFile(tempPath);
    }
    if (result == 0) {
        // The digest may still be reading the part file, and Windows renames
        // no file that is open.
        streamedMd5 = digest.Finish();
        // Any older file at the final path is removed first so the rename can take its place. If
        // the rename still fails, the streamed digest is dropped, so PackageMd5 hashes the file
        // instead.
        platform::RemoveFile(filePath);
        if (!platform::RenameFile(tempPath, filePath)) {
            result = CURLE_WRITE_ERROR;
            failureText = WriteFailureText(errno, filePath);
            streamedMd5.clear();
        }
    }
    digest.Abandon();
    if (result != 0 && failureText.empty()) {
        // A result without a text of its own, such as a stop during probing, gets one here from
        // the code alone.
        failureText = CurlFailureText(nullptr, result, settings);
    }
    if (!failureText.empty()) DEBUG_LOG("%s", failureText.c_str());
    DEBUG_LOG("end download\r\n");
    return result;
}

int32_t CurlClient::Transfer(const std::string& tempPath) {
    curl = curl_easy_init();
    if (!curl) return CURL_RESULT_NO_HANDLE;
    // The file is opened for appending, so bytes from earlier attempts stay and the new ones
    // follow them.
    file = platform::OpenFile(tempPath, "ab");
    if (!file) {
        lastError = std::generic_category().message(errno).substr(0, 200);
        failureText = "cannot create " + tempPath + ": " + lastError;
        return CURL_RESULT_FILE_OPEN;
    }

    curl_slist* headers = curl_slist_append(nullptr, "Connection: keep-alive");
    // The stored file must hold the package's own bytes, so no compressed
    // transfer is asked for (libcurl sends no Accept-Encoding by default).
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // TCP keep-alive probes start after 10 seconds idle and repeat every 10 seconds. There is no
    // overall time limit, since a large package may take long; the stall limit below ends a dead
    // transfer instead.
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, 10L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L);
    int options = stop.Attach(curl);
    options |= curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_URL, realUrl.c_str());
    options |= curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    options |= curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    options |= curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    options |= curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // CURLOPT_FAILONERROR makes an HTTP status of 400 or more fail the transfer, instead of
    // writing the error page into the part file.
    options |= curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    options |= ApplyRequestLimits(curl, settings, realUrl);
    options |= curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    // A server that stops sending would otherwise hold the attempt forever.
    options |= ApplyStallLimit(curl, settings.StallWholeSeconds());
    options |= ApplyTlsSettings(curl, settings);

    // Example: a part of 1,500,000 bytes of a 4,000,000-byte package asks for the bytes from
    // 1,500,000 on. A part of 5,000,000 bytes cannot be a prefix, so reopening with "wb" truncates
    // it.
    resumeFrom = FileSize(tempPath);
    if (resumeFrom > static_cast<int64_t>(fileLength)) {
        // Longer than the package: not a prefix of it, so begin again.
        std::fclose(file);
        file = platform::OpenFile(tempPath, "wb");
        resumeFrom = 0;
        if (!file) {
            failureText = WriteFailureText(errno, tempPath);
            curl_slist_free_all(headers);
            return CURL_RESULT_FILE_OPEN;
        }
    }
    if (resumeFrom > 0) {
        options |=
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom));
    }
    // What earlier attempts stored is hashed first, the rest as it arrives.
    digest.Begin(settings.ChecksSignatures());
    // The stored prefix is hashed before any new byte arrives, so the digest covers the whole file
    // in order.
    digest.AppendFile(tempPath, resumeFrom);

    // A non-zero options sum becomes the result, so a failed setup sends no request.
    int32_t result = options;
    // A part as long as the package (an earlier attempt stored it all but
    // could not put it in place) needs no request; the server would refuse a
    // range beyond its end.
    const bool whole = resumeFrom > 0 && resumeFrom == static_cast<int64_t>(fileLength);
    // With a whole part the result stays 0, and CheckLength then finds the lengths equal, so Start
    // only renames the file.
    if (options == 0 && !whole) result = stop.Perform(curl);
    LogRefusedRedirect(curl, result);
    curl_slist_free_all(headers);
    return result;
}

int32_t CurlClient::CheckLength(const std::string& tempPath) {
    // A body that ended early without the server saying so (no length, or a
    // connection closed at a chunk boundary) is no package; the bytes are a
    // prefix of it and stay for the next attempt to resume. A longer one is
    // no prefix and goes.
    const int64_t stored = FileSize(tempPath);
    const auto expected = static_cast<int64_t>(fileLength);
    if (stored == expected) return 0;
    DEBUG_LOG("stored %lld of %lld bytes\r\n", static_cast<long long>(stored),
              static_cast<long long>(expected));
    failureText = "the server sent " + std::to_string(stored < 0 ? 0 : stored) + " of " +
                  std::to_string(expected) + " bytes from " + realUrl;
    // Example: 3,000,000 of 4,000,000 bytes is a partial file, kept for resuming. 5,000,000 bytes
    // is truncated to empty. A negative size is reported as 0 bytes.
    if (stored < expected) return CURLE_PARTIAL_FILE;
    platform::CreateEmptyFile(tempPath);
    return CURLE_WEIRD_SERVER_REPLY;
}

CURL* CurlClient::Head(const std::string& probeUrl) {
    // probeResult is reset first, so a failed curl_easy_init leaves no stale result behind its
    // nullptr.
    probeResult = CURLE_OK;
    CURL* handle = curl_easy_init();
    if (!handle) return nullptr;
    int result = SetProbeOptions(handle, probeUrl, settings, stop);
    result |= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    if (result == 0) {
        result = stop.Perform(handle);
        LogRefusedRedirect(handle, result);
        if (result != 0) {
            DEBUG_LOG("error:%d:%s", result, curl_easy_strerror(static_cast<CURLcode>(result)));
        }
    }
    probeResult = result;
    probeFailure = CurlFailureText(handle, result, settings);
    DEBUG_LOG("error:%d:%s\r\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
    // The handle is returned even after a failed request, so the caller can still read the
    // effective address and status; the caller cleans it up.
    return handle;
}

std::string CurlClient::GetRealUrl(CURL* handle) {
    char* effective = nullptr;
    if (!handle || curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
        effective == nullptr) {
        return {};
    }
    return effective;
}

double CurlClient::GetDownloadFileLength(CURL* handle) {
    curl_off_t length = -1;
    const CURLcode read = curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    DEBUG_LOG("error:%d:%s\r\n", read, curl_easy_strerror(read));
    long status = 0;
    // A length counts only with a 2xx or 3xx status. libcurl reports -1 when the server sent no
    // length.
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 ||
        status > 399) {
        return -1.0;
    }
    return read == CURLE_OK ? static_cast<double>(length) : -1.0;
}

std::string CurlClient::GetRealUrl_Str(const std::string& probeUrl) {
    CURL* handle = curl_easy_init();
    // On failure the method falls back to the URL it was given, so its result is empty only when
    // that URL was.
    if (!handle) return probeUrl;
    std::string found;
    int result = SetProbeOptions(handle, probeUrl, settings, stop);
    result |= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    if (result == 0) {
        result = stop.Perform(handle);
        LogRefusedRedirect(handle, result);
        if (result != 0) {
            DEBUG_LOG("error:%d:%s", result, curl_easy_strerror(static_cast<CURLcode>(result)));
        } else {
            found = GetRealUrl(handle);
        }
    }
    curl_easy_cleanup(handle);
    return found.empty() ? probeUrl : found;
}

double CurlClient::GetDownloadFileLength_Str(const std::string& probeUrl) {
    CURL* handle = curl_easy_init();
    if (!handle) return -1.0;
    int result = SetProbeOptions(handle, probeUrl, settings, stop);
    // Redirects are not followed here, so the length is that of the address itself. Unlike in
    // GetDownloadFileLength, the status code does not decide what is returned.
    result |= curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
    if (result == 0) result = stop.Perform(handle);
    probeFailure = CurlFailureText(handle, result, settings);
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    long status = 0;
    const CURLcode read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    DEBUG_LOG("error:%d:%s\r\n", read, curl_easy_strerror(read));
    curl_easy_cleanup(handle);
    return static_cast<double>(length);
}

int CurlClient::ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                                 curl_off_t, curl_off_t) {
    auto* client = static_cast<CurlClient*>(self);
    // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (client->abort || client->stop.Stopped()) return 1;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Progress is reported at most once per wall-clock second.
    if (now < client->lastProgressTime + 1) return 0;
    client->lastProgressTime = now;

    curl_off_t speedBytes = 0;
    if (curl_easy_getinfo(client->curl, CURLINFO_SPEED_DOWNLOAD_T, &speedBytes) != CURLE_OK) {
        speedBytes = 0;
    }
    const double speed = static_cast<double>(speedBytes);
    double percent;
    // With a known length, the percentage counts the resumed prefix too: 1,000,000 resumed plus
    // 1,000,000 received of 4,000,000 gives 50. Otherwise libcurl's totals cover only this
    // request.
    if (client->fileLength > kMinPackageLength) {
        const int64_t already = client->resumeFrom > 0 ? client->resumeFrom : 0;
        percent = static_cast<double>(downloadNow + already) / client->fileLength * 100.0;
    } else {
        if (downloadNow <= 0 || downloadTotal <= 0) return 0;
        percent = static_cast<double>(downloadNow) * 100.0 / static_cast<double>(downloadTotal);
    }
    if (percent == 0.0) return 0;
    // The sink gets the owner, the average speed in bytes per second, 0.0 and the percentage.
    if (client->progressSink) client->progressSink(client->owner, speed, 0.0, percent);
    if (downloadTotal != 0) {
        DEBUG_LOG(" %dM %dM   progress:%f%%  speed:%f \n", static_cast<int>(downloadNow / 1048576),
                  static_cast<int>(downloadTotal / 1048576), static_cast<double>(float(percent)),
                  static_cast<double>(float(speed * (1.0 / 1024))));
    }
    return 0;
}

size_t CurlClient::WriteCallback(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<CurlClient*>(self);
    // Returning fewer bytes than were given makes libcurl end with CURLE_WRITE_ERROR.
    if (!client->file) return 0;
    const size_t written = std::fwrite(data, size, count, client->file);
    if (written < count) client->writeError = errno;
    // libcurl passes size 1, so the count is in bytes. Only bytes that reached the file are
    // hashed, which keeps the digest equal to the file's contents.
    client->digest.Update(data, written * size);
    return written;
}

std::string CurlClient::PackageMd5() {
    // The streamed digest saves reading the file again; without it, the finished file is hashed.
    if (!streamedMd5.empty()) return streamedMd5;
    return GetFileMd5(filePath);
}
