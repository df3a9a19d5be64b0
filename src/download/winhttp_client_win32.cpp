// The WinHTTP side of WinHttpClient (winhttp_client.h); the libsoup side is
// winhttp_client.cpp.

#include <windows.h>

#include <winhttp.h>

#include <cstdio>
#include <memory>

#include "app/debug_log.h"
#include "download/winhttp_client.h"
#include "platform/file_operations.h"
#include "platform/win32/wide_text.h"

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

constexpr int kAttempts = 3;
constexpr size_t kMaxHostLength = 260;
constexpr size_t kMaxPathLength = 1300;
constexpr DWORD kBlockSize = 64 * 1024;
constexpr DWORD kMaxRedirects = 10;

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};

struct HandleCloser {
    void operator()(void* handle) const {
        if (handle != nullptr) ::WinHttpCloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A text header or option of a request handle; empty when it has none.
std::wstring QueryText(HINTERNET request, DWORD info) {
    DWORD bytes = 0;
    ::WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &bytes, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (!::WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                               WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

// Notes where each redirect of a request leads; the context value of the
// request is the text that takes it.
void CALLBACK NoteRedirect(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                           DWORD length) {
    if (status != WINHTTP_CALLBACK_STATUS_REDIRECT || context == 0 || information == nullptr)
        return;
    auto* target = reinterpret_cast<std::wstring*>(context);
    const auto* url = static_cast<const wchar_t*>(information);
    // The length counts characters; some stacks leave it 0 and end the text instead.
    *target = length > 0 ? std::wstring(url, length) : std::wstring(url);
    while (!target->empty() && target->back() == L'\0') target->pop_back();
}

}  // namespace

WinHttpClient::WinHttpClient(std::string url) : requestUrl(std::move(url)) {}

WinHttpClient::~WinHttpClient() {
    if (session_ != nullptr) ::WinHttpCloseHandle(session_);
}

void WinHttpClient::Cancel() {
    std::lock_guard lock(cancelMutex_);
    cancelled_ = true;
    // Closing the handle makes the call blocked on it return at once.
    if (current_ != nullptr) ::WinHttpCloseHandle(current_);
    current_ = nullptr;
}

bool WinHttpClient::Cancelled() {
    std::lock_guard lock(cancelMutex_);
    return cancelled_;
}

void WinHttpClient::Track(void* request) {
    std::lock_guard lock(cancelMutex_);
    current_ = request;
}

bool WinHttpClient::SendHttpRequest(std::string_view verb) {
    if (requestUrl.empty()) {
        lastErrorCode = kErrorPathNotFound;
        return false;
    }
    const bool get = verb.size() == 3 && _strnicmp(verb.data(), "GET", 3) == 0;
    const bool post = verb.size() == 4 && _strnicmp(verb.data(), "POST", 4) == 0;
    if (!get && !post) {
        lastErrorCode = kErrorInvalidParameter;
        return false;
    }
    if (session_ == nullptr) {
        // The user's proxy settings: automatic where the system has it
        // (Windows 8.1 on), else the configured default.
        session_ = ::WinHttpOpen(Widen(userAgent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (session_ == nullptr) {
            session_ = ::WinHttpOpen(Widen(userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        }
        if (session_ == nullptr) {
            lastErrorCode = ::GetLastError();
            return false;
        }
    }

    ClearResponseValues();

    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done && !Cancelled(); ++attempt) {
        bool answered = false;
        done = SendOnce(get, answered);
        // A failed body ends the request: another attempt would store the
        // part already written a second time.
        if (answered || lastErrorCode == kErrorRedirectFailed ||
            lastErrorCode == kErrorInvalidUrl || lastErrorCode == kErrorUnrecognizedScheme) {
            break;
        }
    }
    if (!done && Cancelled()) lastErrorCode = kErrorCancelled;
    return done;
}

bool WinHttpClient::SendOnce(bool get, bool& answered) {
    const std::wstring url = Widen(requestUrl);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    parts.dwSchemeLength = 1;
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        lastErrorCode = ::GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME
                            ? kErrorUnrecognizedScheme
                            : kErrorInvalidUrl;
        return false;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    hostName = Narrow(host);
    if (host.empty() || host.size() > kMaxHostLength || path.size() > kMaxPathLength) {
        lastErrorCode = kErrorInvalidUrl;
        return false;
    }
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    ::WinHttpSetTimeouts(session_, static_cast<int>(resolveTimeout),
                         static_cast<int>(connectTimeout), static_cast<int>(sendTimeout),
                         static_cast<int>(receiveTimeout));
    const Handle connection(::WinHttpConnect(session_, host.c_str(), parts.nPort, 0));
    if (!connection) {
        lastErrorCode = ::GetLastError();
        return false;
    }
    HINTERNET request = ::WinHttpOpenRequest(
        connection.get(), get ? L"GET" : L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    if (request == nullptr) {
        lastErrorCode = ::GetLastError();
        return false;
    }
    // Cancel() closes the handle; whoever took it back from the tracking closes it.
    Track(request);
    const auto release = [&] {
        std::lock_guard lock(cancelMutex_);
        if (current_ == request) {
            ::WinHttpCloseHandle(request);
            current_ = nullptr;
        }
    };
    if (Cancelled()) {
        release();
        return false;
    }

    // Redirects: at most ten, and never from https to http (the rules of
    // redirect_rules.h; WinHTTP follows only http and https).
    DWORD redirects = kMaxRedirects;
    ::WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                       sizeof redirects);
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    ::WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    // The URL that answers: the last redirect's, else the one asked for.
    std::wstring redirectedTo;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&redirectedTo);
    ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    ::WinHttpSetStatusCallback(request, NoteRedirect, WINHTTP_CALLBACK_FLAG_REDIRECT, 0);
    if (ignoreCertificateErrors) {
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                      SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
        ::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }

    if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                              0, 0) ||
        !::WinHttpReceiveResponse(request, nullptr)) {
        const DWORD error = ::GetLastError();
        lastErrorCode = error == ERROR_WINHTTP_REDIRECT_FAILED ? kErrorRedirectFailed : error;
        DEBUG_LOG("WinHTTP request of %s failed: %lu", requestUrl.c_str(), error);
        release();
        return false;
    }
    answered = true;
    responseHeader = Narrow(QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF));
    ExtractHeaderValues();
    statusCode = Narrow(QueryText(request, WINHTTP_QUERY_STATUS_CODE));
    finalUrl = redirectedTo.empty() ? requestUrl : Narrow(redirectedTo);
    DEBUG_LOG("%s answered %s from %s", requestUrl.c_str(), statusCode.c_str(), finalUrl.c_str());

    bodyBytes = 0;
    responseBody.clear();
    std::unique_ptr<FILE, FileCloser> file;
    if (!responseFilePath.empty()) {
        // Opened before the body arrives, so that an empty body still leaves a file.
        file.reset(platform::OpenFile(responseFilePath, "ab"));
        if (!file) {
            lastErrorCode = errno;
            release();
            return false;
        }
    }
    std::string block(kBlockSize, '\0');
    for (;;) {
        DWORD count = 0;
        if (!::WinHttpReadData(request, block.data(), kBlockSize, &count)) {
            lastErrorCode = Cancelled() ? kErrorCancelled : ::GetLastError();
            DEBUG_LOG("reading the body of %s failed: %u", requestUrl.c_str(), lastErrorCode);
            release();
            return false;
        }
        if (count == 0) break;
        if (file) {
            if (std::fwrite(block.data(), 1, count, file.get()) != count) {
                lastErrorCode = errno;
                release();
                return false;
            }
        } else {
            responseBody.append(block.data(), count);
        }
        bodyBytes += count;
        if (onBodyProgress) onBodyProgress(bodyBytes);
    }
    release();
    if (file && std::fclose(file.release()) != 0) {
        lastErrorCode = errno;
        return false;
    }
    return true;
}
