#include "download/failure_text.h"

#ifdef VANTYX_HAS_SOUP
#include <libsoup/soup.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/socket.h"

namespace {

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

bool IsDiskFull(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

// The reason phrase of an HTTP status ("Not Found"); empty when unknown.
std::string StatusPhrase(long status) {
#ifdef VANTYX_HAS_SOUP
    const char* phrase = soup_status_get_phrase(static_cast<unsigned>(status));
    if (phrase && *phrase && std::strcmp(phrase, "Unknown Error") != 0) return phrase;
#else
    (void)status;
#endif
    return {};
}

// "host:port" of a URL, the scheme's port when none is given; the URL itself
// when it does not parse.
std::string HostAndPort(std::string_view url) {
    std::string result(url);
    CURLU* parsed = curl_url();
    if (!parsed) return result;
    char* host = nullptr;
    char* port = nullptr;
    const std::string text(url);
    if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        result = std::string(host) + ":" + port;
    }
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return result;
}

std::string EffectiveUrl(CURL* handle) {
    char* url = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return {};
    return url;
}

}  // namespace

std::string ConnectionRefusedText(std::string_view url) {
    return "connection refused by " + HostAndPort(url);
}

std::string UnresolvedHostText(std::string_view url) {
    const std::string where = HostAndPort(url);
    return "cannot resolve the host of " + where.substr(0, where.rfind(':'));
}

std::string UntrustedCertificateText(std::string_view url) {
    return "the certificate of " + HostAndPort(url) + " is not trusted";
}

std::string HttpStatusText(long status, std::string_view url) {
    std::string text = "HTTP " + std::to_string(status);
    if (const std::string phrase = StatusPhrase(status); !phrase.empty()) text += " " + phrase;
    return text + " from " + std::string(url);
}

std::string StallText(const DownloadSettings& settings) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", settings.stallSeconds);
    return "timed out: no data for " + std::string(seconds) + " s";
}

std::string WriteFailureText(int error, std::string_view path) {
    if (IsDiskFull(error)) return "disk full writing " + std::string(path);
    if (error == 0) return "cannot write " + std::string(path);
    return "cannot write " + std::string(path) + ": " + SystemErrorText(error);
}

std::string DigestMismatchText(std::string_view expected, std::string_view actual) {
    return "digest mismatch: expected " + std::string(expected) + ", got " + std::string(actual);
}

std::string CurlFailureText(CURL* handle, int result, const DownloadSettings& settings) {
    const std::string url = handle ? EffectiveUrl(handle) : std::string();
    long status = 0;
    if (handle) curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR) {
        if (status != 0 && (status < 200 || status > 399)) return HttpStatusText(status, url);
        if (result == CURLE_OK) return {};
    }
    long error = 0;
    if (handle) curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &error);
    switch (result) {
        case CURLE_COULDNT_CONNECT:
            if (platform::IsConnectionRefused(error)) return ConnectionRefusedText(url);
            if (error != 0) {
                return "cannot connect to " + HostAndPort(url) + ": " +
                       platform::SocketErrorText(error);
            }
            return "cannot connect to " + HostAndPort(url);
        case CURLE_COULDNT_RESOLVE_HOST:
            return UnresolvedHostText(url);
        case CURLE_OPERATION_TIMEDOUT:
            return StallText(settings);
        case CURLE_PEER_FAILED_VERIFICATION:
            return UntrustedCertificateText(url);
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects from " + url;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "refused redirect or unsupported address: " + url;
        default:
            break;
    }
    std::string text = curl_easy_strerror(static_cast<CURLcode>(result));
    if (!url.empty()) text += " (" + url + ")";
    return text;
}
