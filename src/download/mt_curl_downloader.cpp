/*
 * Downloads a package over HTTP with libcurl by splitting it into byte ranges, each fetched on its
 * own thread into a part file beside the package path, then joins the parts and checks the result.
 * Start runs Start_Down on a worker thread, which probes the final URL, length and expected MD5
 * (getRealDownloadUrl), builds one DownloadPartNode per range and starts downloadThreadFun for
 * each unfinished one. Each range thread calls downloadExe within a retry budget, while curl's
 * header, write and progress callbacks fill the node's file, digest and progress events.
 * waitForFinishThreadFun then joins the parts, compares digest and signature and sends success,
 * one restart or failure, and Stop interrupts everything through the shared TransferStop and
 * resets the state.
 */
#include "download/mt_curl_downloader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "app/debug_log.h"
#include "download/byte_ranges.h"
#include "download/curl_options.h"
#include "download/integrity_check.h"
#include "download/redirect_rules.h"
#include "download/signed_package.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"

namespace {

// Pause between two attempts at one range; when Pause returns false the retry loop ends.
constexpr auto kAttemptPause = std::chrono::milliseconds(400);
// Gap between starting two range threads, so their requests do not all open at once.
constexpr auto kRangeStartGap = std::chrono::milliseconds(100);
// A probed length below this counts as no usable length: the probe fails, and progress is only
// computed above it.
constexpr int64_t kMinLength = 256;
// Text sent with start, retry, failure and success events.
constexpr std::string_view kSource = "LibCurl";
// A range that moves less than a byte per second for this long fails.
constexpr long kRangeStallSeconds = 5;

// Start_Down treats a negative size as a part file that holds nothing yet.
int64_t FileSize(const std::string& path) {
    return platform::FileSize(path);
}

}  // namespace

// Removes any package and part files at the path, so a new downloader never resumes from what
// another one left behind.
CMTCurlDownloader::CMTCurlDownloader(EventCallback callback, std::string url, std::string filePath,
                                     DownloadSettings settings)
    : callback(std::move(callback)),
      filePath(std::move(filePath)),
      url(std::move(url)),
      settings(std::move(settings)) {
    EnsureCurlInitialised();
    platform::RemoveFile(this->filePath);
    deletePartFiles();
}

// Waits for the run thread before freeing curl handles and files that the run may still be using.
CMTCurlDownloader::~CMTCurlDownloader() {
    thread.Wait();
    clearPartNodes();
}

// For example "/tmp/pkg.exe" with index 1 gives "/tmp/pkg.exe_1".
std::string CMTCurlDownloader::getPartPath(const std::string& filePath, int index) {
    return filePath + "_" + std::to_string(index);
}

// Returns at once; every result arrives through the callback from the worker thread.
void CMTCurlDownloader::Start() {
    thread.Start([this] { Start_Down(); });
}

// The stop is signalled first so that running transfers abort, and files are removed only after
// the thread has ended and nothing writes them; a package already reported as a success is kept.
void CMTCurlDownloader::Stop() {
    std::lock_guard serial(stopMutex);
    stop.Stop();
    thread.Wait();
    if (!filePath.empty()) {
        if (!succeeded) platform::RemoveFile(filePath);
        deletePartFiles();
    }
    // The next run begins afresh.
    realUrl.clear();
    expectedMd5.clear();
    fileLength = -1;
    lastPercent = 0.0;
    // Clearing retried gives the next run its own single restart.
    retried = false;
    // Cleared last, after the thread ended, so Send reports again in the next run.
    stop.Clear();
}

void CMTCurlDownloader::Send(int32_t code, double value, std::string_view text) {
    // A stopped run reports nothing more.
    if (stop.Stopped()) return;
    // succeeded tells Stop to keep the package file.
    if (code == DL_CODE_SUCCESS) succeeded = true;
    if (callback) callback(code, value, text);
}

void CMTCurlDownloader::deletePartFiles() {
    if (filePath.empty()) return;  // not "_0" and "_1" in whatever folder we run in
    // Only the indices 0 and 1 are removed.
    for (int i = 0; i < 2; ++i) platform::RemoveFile(getPartPath(filePath, i));
}

// Frees each node's curl handle and open file and drops the nodes; each ending of a run calls it,
// so a restart builds fresh nodes.
void CMTCurlDownloader::clearPartNodes() {
    for (auto& node : parts) {
        if (node->curl) curl_easy_cleanup(node->curl);
        if (node->file) std::fclose(node->file);
    }
    parts.clear();
}

void CMTCurlDownloader::Start_Down() {
    // A new run has not succeeded yet, so a Stop during it removes the package file.
    succeeded = false;
    // A restart asked for by a run that is being stopped does not begin.
    if (stop.Stopped()) return;
    Send(DL_CODE_START, 1.0, "");
    DEBUG_LOG("start download\r\n");
    if (filePath.empty()) {
        reason.Set("no place to store the package");
        Send(DL_CODE_FAIL, 1.0, "");
        return;
    }
    platform::RemoveFile(filePath);
    // lastPercent is still nonzero only when an earlier run of this downloader made progress and
    // ended with a restart; only then are its part files kept so the ranges resume.
    if (lastPercent == 0.0) deletePartFiles();

    // The probe is reused across restarts; it runs again only when no final URL or no usable
    // length is known, as after Stop.
    if (realUrl.empty() || fileLength < kMinLength) {
        if (!getRealDownloadUrl(url)) {
            // A probe ended by a stop reports nothing.
            if (stop.Stopped()) return;
            reason.Set(probeFailure);
            Send(DL_CODE_FAIL, 0.0, kSource);
            return;
        }
    }

    // Ranges are inclusive: first 0 and last 1023 give a size of 1024 bytes.
    const std::vector<ByteRange> ranges = SplitIntoRanges(fileLength);
    for (size_t i = 0; i < ranges.size(); ++i) {
        auto node = std::make_unique<DownloadPartNode>();
        node->partPath = getPartPath(filePath, static_cast<int>(i));
        const int64_t size = ranges[i].last - ranges[i].first + 1;
        // A part file holding 300 bytes of range [1000, 1999] gives downloaded 300 and position
        // 1300, so the request asks for 1300-1999 and appends ("ab").
        int64_t resume = FileSize(node->partPath);
        if (resume < 0) resume = 0;
        const char* mode = "ab";
        if (resume > size) {
            // Longer than its range: not a piece of this package; start it over.
            resume = 0;
            mode = "wb";
        }
        node->downloaded = resume;
        node->first = ranges[i].first;
        node->position = ranges[i].first + resume;
        node->last = ranges[i].last;
        node->curl = curl_easy_init();
        node->url = realUrl;
        // Only the first range feeds the digest, so the package is hashed in byte order; later
        // parts are hashed while growing or in joinParts.
        node->hashing = i == 0;
        // A part whose file already holds its whole range gets result 0 and no thread.
        if (node->Complete()) {
            node->result = 0;
        } else {
            node->result = -1;
            node->file = platform::OpenFile(node->partPath, mode);
            // Result -2 starts no thread and counts as a failure in waitForFinishThreadFun.
            if (!node->file || !node->curl) node->result = -2;
        }
        parts.push_back(std::move(node));
    }

    std::vector<std::thread> rangeThreads;
    for (auto& node : parts) {
        if (node->result != -1) continue;
        // Counted before its thread starts, so the count never reaches zero while a range is still
        // to begin.
        ++runningParts;
        rangeThreads.emplace_back(&CMTCurlDownloader::downloadThreadFun, this, node.get());
        stop.Pause(kRangeStartGap);
    }
    // Every range thread has ended here, so waitForFinishThreadFun finds runningParts at zero.
    for (auto& rangeThread : rangeThreads) rangeThread.join();
    waitForFinishThreadFun();
}

// Sends a body-less request that follows redirects; the effective URL becomes realUrl, its digest
// folder expectedMd5, and the announced length fileLength.
bool CMTCurlDownloader::getRealDownloadUrl(const std::string& probeUrl) {
    realUrl.clear();
    expectedMd5.clear();
    fileLength = 0;
    announcedLength = 0;
    // Set before the settings check, so a switched-off probe fails with this text.
    probeFailure = "the address probe is switched off";
    if (!settings.getRealUrl) return false;
    probeFailure.clear();

    CURL* handle = curl_easy_init();
    if (!handle) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Connection: keep-alive");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // The setopt codes are ORed; a nonzero value means some option was refused, the request is not
    // made and that combined value stands as the result.
    int options = 0;
    options |= curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    options |= curl_easy_setopt(handle, CURLOPT_URL, probeUrl.c_str());
    options |= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    options |= curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    options |= ApplyTlsSettings(handle, settings);
    options |= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardCallback);
    options |= ApplyRequestLimits(handle, settings, probeUrl);
    // A server that takes the connection and never answers would otherwise
    // hold the probe, and the installer, forever.
    options |= ApplyProbeLimits(handle, settings);
    options |= stop.Attach(handle);
    const int result = options != 0 ? options : stop.Perform(handle);
    LogRefusedRedirect(handle, result);
    probeFailure = CurlFailureText(handle, result, settings);
    if (result != CURLE_OK) {
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
        return false;
    }

    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective &&
        *effective) {
        realUrl = effective;
        DEBUG_LOG("Download File real url %s\r\n", realUrl.c_str());
        expectedMd5 = GetUrlMd5(realUrl);
    }
    curl_off_t length = -1;
    long status = 0;
    // The length is taken only from a 200 to 399 answer; otherwise fileLength stays 0 and the text
    // below says no length was found, as it does for an unknown length of -1.
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 &&
        status <= 399) {
        fileLength = static_cast<int64_t>(length);
        DEBUG_LOG("Download File Length %lld\r\n", static_cast<long long>(fileLength));
    }
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    // Only when curl gave no failure text: for example a length of 100 yields "the package at ...
    // is only 100 bytes".
    if (probeFailure.empty() && fileLength < kMinLength) {
        probeFailure = fileLength <= 0
                           ? "no length for the package from " + realUrl
                           : "the package at " + realUrl + " is only " +
                                 std::to_string(fileLength) + " bytes (at least 1 MiB expected)";
    }
    // Set only for a usable probe; atomic because ExpectedBytes may read it from another thread.
    if (!realUrl.empty() && fileLength >= kMinLength)
        announcedLength = static_cast<uint64_t>(fileLength);
    return !realUrl.empty() && fileLength >= kMinLength;
}

void CMTCurlDownloader::downloadThreadFun(DownloadPartNode* node) {
    if (node->hashing) {
        // What earlier runs stored is hashed first; the rest as it arrives.
        node->digest.Begin(settings.ChecksSignatures());
        node->digest.AppendFile(node->partPath, node->downloaded);
    }
    // An early end of the answer costs 1 and any other error 2, so a budget of 12 allows 12
    // retries after early ends or 6 after other errors.
    int budget = kRetryBudget;
    int32_t result = downloadExe(node);
    while (result != 0 && budget > 0 && !stop.Stopped()) {
        // Each retry resumes from the node's position, since downloadExe builds its range from it.
        budget -= result == CURLE_PARTIAL_FILE ? 1 : 2;
        DEBUG_LOG("CurlDownLoader Code=%d\r\n", result);
        if (!stop.Pause(kAttemptPause)) break;
        result = downloadExe(node);
    }
    // With two parts, for example a 30,000,000 byte package whose first range ends at 14,999,999,
    // the second part's 15,000,000 bytes are hashed next; followsNext tells joinParts not to hash
    // them again.
    if (result == 0 && node->hashing && parts.size() == 2 && !stop.Stopped()) {
        // The first range is done: hash the second one's part file while it
        // still grows, instead of all of it after its last byte arrived.
        node->digest.AppendFile(getPartPath(filePath, 1), fileLength - node->last - 1, true);
        node->followsNext = true;
    }
    // downloadExe closes the file only after a success; this closes it after failures too, so
    // joinParts and the next run can use it.
    if (node->file) {
        std::fclose(node->file);
        node->file = nullptr;
    }
    // Decremented last, once the file is closed.
    --runningParts;
}

int32_t CMTCurlDownloader::downloadExe(DownloadPartNode* node) {
    // Built from position rather than first, so a retry asks only for what is still missing.
    const std::string range = RangeText(node->position, node->last);
    CURL* curl = node->curl;
    int options = stop.Attach(curl);
    options |= curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_URL, node->url.c_str());
    // No total time limit, since a large range may take long; stalled transfers are ended by the
    // stall limit below.
    options |= curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L);
    options |= curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, partWriteCallback);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEDATA, node);
    options |= curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    options |= curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerCallback);
    options |= curl_easy_setopt(curl, CURLOPT_HEADERDATA, node);
    options |= curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    options |= curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, xferInfoCallback);
    options |= curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // HTTP error statuses end the transfer as curl errors instead of being written into the part
    // file.
    options |= curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    options |= ApplyRequestLimits(curl, settings, node->url);
    options |= ApplyTlsSettings(curl, settings);
    options |= curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    // The shorter of kRangeStallSeconds and the settings' whole-second stall limit.
    options |= ApplyStallLimit(curl, std::min(kRangeStallSeconds, settings.StallWholeSeconds()));
    options |= curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // The combined setopt value is returned as the failure and costs 2 of the retry budget.
    if (options != 0) return options;

    // Per-attempt state: a new answer must be checked again and its Content-Range read afresh.
    node->contentRange.clear();
    node->answerChecked = false;
    node->writeError = 0;
    int32_t result = stop.Perform(curl);
    LogRefusedRedirect(curl, result);
    // partWriteCallback returns less than it was given once the range is full, which curl reports
    // as a write error; with the range complete that still counts as success.
    if (node->Complete() && (result == CURLE_OK || result == CURLE_WRITE_ERROR)) {
        // The whole range is stored; a longer answer was cut at its end.
        result = CURLE_OK;
    } else if (result == CURLE_OK) {
        // The answer ended before the range did.
        result = CURLE_PARTIAL_FILE;
    }
    if (result == CURLE_PARTIAL_FILE) {
        node->failureText = "the server ended range " + range + " early (" + node->url + ")";
    } else if (result == CURLE_WRITE_ERROR && node->writeError != 0) {
        node->failureText = WriteFailureText(node->writeError, node->partPath);
    } else if (result == CURLE_WRITE_ERROR) {
        node->failureText = "an answer that does not fit range " + range + " (" + node->url + ")";
    } else if (result != CURLE_OK) {
        // The failure text names the stall limit this range really had.
        DownloadSettings rangeSettings = settings;
        rangeSettings.stallSeconds =
            std::min(static_cast<double>(kRangeStallSeconds), settings.stallSeconds);
        node->failureText = CurlFailureText(curl, result, rangeSettings);
    }
    if (result != CURLE_OK) {
        DEBUG_LOG("error:%d:%s\r\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
        DEBUG_LOG("%s", node->failureText.c_str());
    } else {
        DEBUG_LOG("curl_easy_cleanup\r\n");
    }
    // Clears the options but keeps the handle and its connection for the next attempt.
    curl_easy_reset(curl);
    if (result == CURLE_OK && node->file) {
        // A failing close can mean the bytes never reached the disk, so the range fails with a
        // write error and its digest is abandoned; the file pointer is cleared so it is not closed
        // twice.
        if (std::fclose(node->file) != 0) {
            result = CURLE_WRITE_ERROR;
            node->failureText = WriteFailureText(errno, node->partPath);
            node->digest.Abandon();
        }
        node->file = nullptr;
    }
    node->result = result;
    return result;
}

// Keeps the Content-Range of the last response only; returning the full length tells curl the
// header was taken.
size_t CMTCurlDownloader::headerCallback(char* data, size_t size, size_t count, void* self) {
    auto* node = static_cast<DownloadPartNode*>(self);
    const size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        node->contentRange.clear();  // a new response, after a redirect or a 100
    } else if (line.size() > 14 && strncasecmp(line.data(), "Content-Range:", 14) == 0) {
        std::string_view value = line.substr(14);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        node->contentRange.assign(value);
    }
    return length;
}

// A range is only taken from a 206 answer whose Content-Range is exactly the
// range we asked for, of a package of the length we probed, or, for the range
// that begins the package, from a 200 answer with the whole package (a server
// that ignores Range; the answer is cut at the range's end). A 200 answer to
// any other range would put the package's first bytes into a later part.
bool CMTCurlDownloader::AcceptAnswer(DownloadPartNode* node) {
    long status = 0;
    curl_easy_getinfo(node->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200 && node->first == 0 && node->contentRange.empty()) {
        curl_off_t length = -1;
        curl_easy_getinfo(node->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // An unknown length of -1 is accepted; a known one must equal the probed length.
        if (length != -1 && length != fileLength) {
            DEBUG_LOG("whole answer of %lld bytes for a package of %lld\r\n",
                      static_cast<long long>(length), static_cast<long long>(fileLength));
            return false;
        }
        // A resumed first range answered with the whole package must start over; if that fails the
        // answer is refused.
        if (node->position > 0 && !RestartRange(node)) return false;
        return true;
    }
    const auto range = ParseContentRange(node->contentRange);
    // Asking for bytes 1300-1999 of a 30,000,000 byte package accepts only "bytes
    // 1300-1999/30000000", or the same range with a total of -1.
    const bool good = status == 206 && range && range->first == node->position &&
                      range->last == node->last &&
                      (range->total == -1 || range->total == fileLength);
    if (!good) {
        DEBUG_LOG("range %s answered with %ld \"%s\"\r\n",
                  RangeText(node->position, node->last).c_str(), status,
                  node->contentRange.c_str());
    }
    return good;
}

// The server answered a resumed range with the whole package: the range
// starts over from its first byte.
bool CMTCurlDownloader::RestartRange(DownloadPartNode* node) {
    DEBUG_LOG("the server does not resume; range %lld starts over\r\n",
              static_cast<long long>(node->first));
    // Truncates the open part file; false makes partWriteCallback refuse the answer.
    if (!platform::EmptyOpenFile(node->file)) return false;
    node->position = node->first;
    node->downloaded = 0;
    // Bytes hashed from the earlier run no longer match the file, so the digest starts again.
    if (node->hashing) node->digest.Begin();
    return true;
}

size_t CMTCurlDownloader::partWriteCallback(char* data, size_t size, size_t count, void* self) {
    auto* node = static_cast<DownloadPartNode*>(self);
    // Returning 0 makes curl stop with a write error; a complete range ends a longer answer this
    // way.
    if (node->Complete() || !node->file) return 0;
    // Checked once per attempt, on the first body bytes, when status and Content-Range are known.
    if (!node->answerChecked) {
        CMTCurlDownloader* owner = nullptr;
        // The owner comes from CURLOPT_PRIVATE, set to the downloader in downloadExe.
        curl_easy_getinfo(node->curl, CURLINFO_PRIVATE, reinterpret_cast<char**>(&owner));
        if (!owner || !owner->AcceptAnswer(node)) return 0;
        node->answerChecked = true;
    }
    size_t n = size * count;
    // With position 1900 and last 1999 the room is 100: of a 512 byte block only 100 are written
    // and returned, curl stops with a write error, and the now complete range counts as success.
    const int64_t room = node->last - node->position + 1;
    if (static_cast<int64_t>(n) > room) n = static_cast<size_t>(room);
    const size_t written = std::fwrite(data, 1, n, node->file);
    // errno is reported, or EIO when fwrite left errno at zero.
    if (written < n) node->writeError = errno != 0 ? errno : EIO;
    // Only the written bytes are hashed, so the digest matches the file's content.
    if (node->hashing) node->digest.Update(data, written);
    node->position += static_cast<int64_t>(written);
    node->downloaded += static_cast<int64_t>(written);
    return written;
}

// Called from every range thread; returning 1 aborts that thread's transfer, and the mutex
// serializes the shared progress state.
int CMTCurlDownloader::xferInfoCallback(void* self, curl_off_t, curl_off_t, curl_off_t,
                                        curl_off_t) {
    auto* downloader = static_cast<CMTCurlDownloader*>(self);
    if (downloader->stop.Stopped()) return 1;
    std::lock_guard lock(downloader->progressMutex);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // At most one report per second of wall-clock time.
    if (now < downloader->lastProgressTime + 1) return 0;
    downloader->lastProgressTime = now;
    double percent = 0.0;
    // Sums what each part holds against the package: 15,000,000 plus 7,500,000 of 30,000,000 bytes
    // gives 75 percent.
    if (downloader->fileLength >= kMinLength) {
        for (const auto& node : downloader->parts) {
            const int64_t downloaded = node->downloaded;
            if (downloaded > 0) {
                percent += static_cast<double>(downloaded) * 100.0 /
                           static_cast<double>(downloader->fileLength);
            }
        }
        // A sum above 100 percent is not reported.
        if (percent > 100.0) return 0;
    }
    // Only a rise of at least one point is sent, as a fraction: 75 percent is sent as 0.75.
    if (percent - downloader->lastPercent >= 1.0) {
        downloader->lastPercent = percent;
        downloader->Send(DL_CODE_PROGRESS, percent / 100.0, "");
    }
    return 0;
}

// Appends every later part file to part 0, renames it onto the package path
// and yields the package's MD5 (empty when it cannot be had). The later parts
// are hashed while they are copied. False when the package could not be
// written whole.
bool CMTCurlDownloader::joinParts(std::string& md5) {
    DownloadPartNode& first = *parts.front();
    DigestPipe& digest = first.digest;
    // When no range thread ran, every part came complete from earlier runs and part 0 was never
    // hashed, so it is hashed whole here.
    if (!digest.Begun()) {
        digest.Begin(settings.ChecksSignatures());
        digest.AppendFile(first.partPath, FileSize(first.partPath));
    }
    bool ok = true;
    for (size_t i = 1; i < parts.size() && ok; ++i) {
        // Part 1 is skipped when the first range thread already hashed it while it grew.
        if (i > 1 || !first.followsNext) {
            digest.AppendFile(parts[i]->partPath, FileSize(parts[i]->partPath));
        }
        // Appending stops at the first part that cannot be appended.
        ok = platform::AppendFileContents(parts[i]->partPath, first.partPath);
        DEBUG_LOG("partPath::%s\r\n", parts[i]->partPath.c_str());
    }
    md5 = digest.Finish();
    // The joined file must have exactly the probed length before it is renamed onto the package
    // path.
    if (!ok || FileSize(first.partPath) != fileLength ||
        !platform::RenameFile(first.partPath, filePath)) {
        return false;
    }
    deletePartFiles();
    // Without a digest from the pipe the package is read again to get its MD5.
    if (md5.empty()) md5 = GetFileMd5(filePath);
    return true;
}

void CMTCurlDownloader::waitForFinishThreadFun() {
    while (runningParts > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (stop.Stopped()) {
        // Stop() removes the files once the run has ended.
        clearPartNodes();
        return;
    }

    // The first failing part in range order decides the code and the text reported.
    int32_t failure = 0;
    bool failed = false;
    std::string failureText;
    for (const auto& node : parts) {
        if (node->result != 0) {
            failure = node->result;
            failureText = node->failureText;
            failed = true;
            break;
        }
    }

    if (!failed) {
        // The parts are about to be joined, so no later run resumes from them.
        lastPercent = 0.0;
        std::string md5;
        if (!joinParts(md5)) {
            // The package could not be written whole: nothing of it is kept.
            DEBUG_LOG("joining the parts failed\r\n");
            platform::RemoveFile(filePath);
            deletePartFiles();
            failed = true;
            failure = CURLE_WRITE_ERROR;
            failureText = "cannot join the parts into " + filePath;
        } else if (expectedMd5.size() == 32) {
            // A mismatch removes the package; the first one in this downloader asks for a restart,
            // a later one fails the run with both digests in the reason.
            if (md5.size() == 32 && !SameDigest(md5, expectedMd5)) {
                Send(DL_CODE_MESSAGE, 0.0, "mtcurl文件md5校验失败");
                platform::RemoveFile(filePath);
                clearPartNodes();
                if (retried) {
                    DEBUG_LOG("finish recv, md5 chaek failed and retry failed.\r\n");
                    reason.Set(DigestMismatchText(expectedMd5, md5));
                    Send(DL_CODE_FAIL, 0.0, kSource);
                } else {
                    retried = true;
                    DEBUG_LOG("finish recv, md5 chaek failed retry once.\r\n");
                    Send(DL_CODE_RETRY, 0.0, kSource);
                }
                return;
            }
        } else {
            // Without a digest in the URL's folder only a message is sent and the package is still
            // taken.
            Send(DL_CODE_MESSAGE, 0.0, "mtcurl获取url-md5失败");
        }
        // The signature check uses the Blake2b computed with part 0's digest; a refusal is routed
        // through Send, so a stopped run stays silent.
        if (!failed &&
            !AcceptSignedPackage(settings, SignatureTransport::kLibcurl, realUrl, filePath,
                                 parts.front()->digest.Blake2b(), FetchStop{&stop, nullptr})) {
            clearPartNodes();
            RefusePackage(kSignatureRefusedMessage, kSignatureRefusedReason, retried, kSource,
                          reason, [this](int32_t code, double value, std::string_view text) {
                              Send(code, value, text);
                          });
            return;
        }
        if (!failed) {
            DEBUG_LOG("finish recv\r\n");
            clearPartNodes();
            Send(DL_CODE_SUCCESS, 0.0, kSource);
            return;
        }
    }

    clearPartNodes();
    // Part files are kept only when this run made progress, so the restart resumes them.
    if (lastPercent == 0.0) deletePartFiles();
    // One restart per downloader until Stop clears retried; the failing code travels as the
    // event's value.
    if (!retried) {
        retried = true;
        Send(DL_CODE_RETRY, failure, kSource);
    } else {
        // The run failed for good: a later run starts from zero, so nothing
        // of this one is worth keeping.
        lastPercent = 0.0;
        deletePartFiles();
        reason.Set(failureText);
        Send(DL_CODE_FAIL, failure, kSource);
    }
}
