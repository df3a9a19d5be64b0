/*
 * Turns libcurl results, HTTP statuses and system error numbers into short reasons for a failed
 * download. CurlFailureText is the main path. It reads the effective URL, the response code and
 * the OS errno from the finished handle, reports an HTTP status outside 200..399 first, and then
 * maps a few libcurl codes to the specific texts built by the other public functions. Anything
 * else falls back to libcurl's own error string. HostAndPort gives every network message the same
 * host:port form.
 */
#include "download/failure_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/socket.h"

namespace {

std::string SystemErrorText(int error) {
    // generic_category reads the number as a POSIX errno, which is what WriteFailureText receives.
    return std::generic_category().message(error);
}

bool IsDiskFull(int error) {
#ifdef EDQUOT
    // EDQUOT is not defined on every platform; where it is, an exceeded quota is reported the same
    // way as a full disk.
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

// The reason phrase HTTP's standard gives a status ("Not Found"); empty for
// others. A table of our own: WinHTTP and libcurl, which the Windows
// downloaders use, have none to offer.
std::string_view StatusPhrase(long status) {
    struct Phrase {
        long status;
        std::string_view text;
    };
    static constexpr Phrase kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {511, "Network Authentication Required"},
    };
    // A linear search over a few dozen entries; a status that is not listed, such as 418, yields
    // an empty phrase, and HttpStatusText then prints only the number.
    for (const Phrase& phrase : kPhrases) {
        if (phrase.status == status) return phrase.text;
    }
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
    // curl_free accepts null, so these run whether or not the lookups above succeeded.
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return result;
}

std::string EffectiveUrl(CURL* handle) {
    char* url = nullptr;
    // A failed lookup gives an empty URL, and CurlFailureText then leaves out the address in
    // parentheses.
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return {};
    return url;
}

}  // namespace

std::string ConnectionRefusedText(std::string_view url) {
    return "connection refused by " + HostAndPort(url);
}

std::string UnresolvedHostText(std::string_view url) {
    const std::string where = HostAndPort(url);
    // Cuts from the last colon, so example.com:443 becomes example.com.
    return "cannot resolve the host of " + where.substr(0, where.rfind(':'));
}

std::string UntrustedCertificateText(std::string_view url) {
    return "the certificate of " + HostAndPort(url) + " is not trusted";
}

std::string HttpStatusText(long status, std::string_view url) {
    std::string text = "HTTP " + std::to_string(status);
    if (const std::string_view phrase = StatusPhrase(status); !phrase.empty()) {
        text += " " + std::string(phrase);
    }
    return text + " from " + std::string(url);
}

std::string StallText(const DownloadSettings& settings) {
    char seconds[32];
    // %g prints 60.0 as 60 and 0.5 as 0.5, with no trailing zeros.
    std::snprintf(seconds, sizeof seconds, "%g", settings.stallSeconds);
    return "timed out: no data for " + std::string(seconds) + " s";
}

std::string WriteFailureText(int error, std::string_view path) {
    if (IsDiskFull(error)) return "disk full writing " + std::string(path);
    // With error 0 there is no system message to append.
    if (error == 0) return "cannot write " + std::string(path);
    return "cannot write " + std::string(path) + ": " + SystemErrorText(error);
}

std::string DigestMismatchText(std::string_view expected, std::string_view actual) {
    return "digest mismatch: expected " + std::string(expected) + ", got " + std::string(actual);
}

std::string CurlFailureText(CURL* handle, int result, const DownloadSettings& settings) {
    const std::string url = handle ? EffectiveUrl(handle) : std::string();
    long status = 0;
    // Stays 0 when there is no handle or no response arrived, and a 0 status skips the status
    // check below.
    if (handle) curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR) {
        // The status is checked before the result code: with CURLE_OK, a 404 yields "HTTP 404 Not
        // Found from URL", while a 200 or 302 yields empty.
        if (status != 0 && (status < 200 || status > 399)) return HttpStatusText(status, url);
        if (result == CURLE_OK) return {};
    }
    // CURLE_HTTP_RETURNED_ERROR with a status of 0 or one within 200..399 falls through to here
    // and gets the generic text.
    long error = 0;
    if (handle) curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &error);
    switch (result) {
        case CURLE_COULDNT_CONNECT:
            // The OS errno separates a refused connection from other connect failures.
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
    // Every other code gets libcurl's own description, followed by the effective URL in
    // parentheses when it is known.
    std::string text = curl_easy_strerror(static_cast<CURLcode>(result));
    if (!url.empty()) text += " (" + url + ")";
    return text;
}
