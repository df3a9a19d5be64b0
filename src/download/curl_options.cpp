/*
 * Helpers that set libcurl options on an easy handle. Each returns the CURLcodes of its options
 * ORed together, so a nonzero result says that some option was refused, but not which one.
 */
#include "download/curl_options.h"

#include <algorithm>
#include <mutex>

#include "download/redirect_rules.h"

void EnsureCurlInitialised() {
    static std::once_flag once;
    // call_once makes concurrent first calls run curl_global_init exactly once. Its result is not
    // kept.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int ApplyTlsSettings(CURL* curl, const DownloadSettings& settings) {
    int result = 0;
    result |= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, settings.insecureTls ? 0L : 1L);
    // 2 makes libcurl check that the certificate's name matches the host; insecureTls turns both
    // checks off.
    result |= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, settings.insecureTls ? 0L : 2L);
    if (!settings.caFile.empty()) {
        result |= curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    }
    return result;
}

int ApplyRequestLimits(CURL* curl, const DownloadSettings& settings, std::string_view url) {
    int result = 0;
    result |= curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    result |= ApplyRedirectRules(curl, url);
    result |= curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    result |= curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                               std::min(60000L, settings.StallMilliseconds()));
    return result;
}

int ApplyProbeLimits(CURL* curl, const DownloadSettings& settings) {
    // This bounds the whole probe, unlike body transfers, which are bounded by their speed through
    // ApplyStallLimit.
    return curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.StallMilliseconds());
}

int ApplyStallLimit(CURL* curl, long seconds) {
    int result = 0;
    result |= curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    result |= curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    return result;
}

size_t DiscardCallback(char*, size_t size, size_t count, void*) {
    // Returning the full count tells libcurl every byte was taken; any other count would end the
    // transfer with a write error.
    return size * count;
}
