/*
 * Turns the raw response header into the client's charset, content length, redirect location and
 * cookie string, taking each through an ExtractGroups pattern. ClearResponseValues empties these
 * fields, along with the status, final URL and body count, but leaves the cookie string as it is.
 */
#include <cerrno>
#include <cstdlib>

#include "download/header_pattern.h"
#include "download/winhttp_client.h"

// The values taken from the response header, the same for either HTTP stack.
void WinHttpClient::ExtractHeaderValues() {
    // For the charset, length and location, only the first match is used.
    const auto charsets = ExtractGroups("charset={[A-Za-z0-9\\-_]+}", responseHeader);
    if (!charsets.empty()) responseCharset = charsets.front();

    const auto lengths = ExtractGroups("Content-Length: {[0-9]+}", responseHeader);
    if (!lengths.empty()) {
        errno = 0;
        const unsigned long long value = std::strtoull(lengths.front().c_str(), nullptr, 10);
        // An overflowing length sets ERANGE and is stored as 0, the same as no announced length.
        contentLength = errno == ERANGE ? 0 : value;
    }

    const auto locations = ExtractGroups("Location: {https?:.+?\\n}", responseHeader);
    if (!locations.empty()) location = locations.front();

    const auto cookies = ExtractGroups("Set-Cookie:\\b*{.+?}\\n", responseHeader);
    // The values are appended with "; " between them, trimmed of spaces and ended with one ";".
    // Starting from empty, "a=1" and "b=2" become "a=1; b=2;".
    if (!cookies.empty()) {
        for (size_t i = 0; i < cookies.size(); ++i) {
            if (i > 0) responseCookies += "; ";
            responseCookies += cookies[i];
        }
        responseCookies = TrimChars(responseCookies, " ");
        if (!responseCookies.ends_with(";")) responseCookies += ";";
    }
}

void WinHttpClient::ClearResponseValues() {
    responseHeader.clear();
    responseCharset.clear();
    contentLength = 0;
    location.clear();
    statusCode.clear();
    finalUrl.clear();
    bodyBytes = 0;
}
