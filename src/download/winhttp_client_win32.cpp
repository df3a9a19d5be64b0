// The WinHTTP side of WinHttpClient (winhttp_client.h); the libsoup side is
// winhttp_client.cpp.

#include <windows.h>

#include <winhttp.h>

#include <cstdio>
#include <memory>

#include "app/debug_log.h"
#include "download/ca_file_trust_win32.h"
#include "download/call_worker.h"
#include "download/failure_text.h"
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

// What the status callbacks of one request learn; the request's context
// value points at it.
struct RequestNotes {
    std::wstring url;  // where the request goes: asked for, then redirected
    bool redirected = false;
    bool redirectRefused = false;              // a redirect to something other than http or https
    const CaFileTrust* authorities = nullptr;  // the CA file's, else the system's
    bool untrusted = false;  // a server's certificate is not from those authorities
};

// What the blocking calls of one request own: a call that was given up may
// still run after the request's caller has returned.
struct RequestCall {
    RequestNotes notes;  // the request's context value points here
    std::shared_ptr<const CaFileTrust> authorities;
    std::string block;  // the body's block being read
    DWORD count = 0;    // bytes read into it
    bool done = false;  // the last call's result and error
    DWORD error = 0;

    void Finish(BOOL result) {
        error = ::GetLastError();
        done = result != FALSE;
    }
};

bool IsHttps(const std::wstring& url) {
    return url.size() >= 8 && _wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

bool IsHttpOrHttps(const std::wstring& url) {
    return _wcsnicmp(url.c_str(), L"http://", 7) == 0 || IsHttps(url);
}

// WinHTTP's number for an error of a send, a receive or a read. Wine lets a
// socket's time-out through as Winsock's WSAETIMEDOUT, where Windows reports
// ERROR_WINHTTP_TIMEOUT.
DWORD TransferError(DWORD error) {
    constexpr DWORD kSocketTimedOut = 10060;  // WSAETIMEDOUT
    return error == kSocketTimedOut ? ERROR_WINHTTP_TIMEOUT : error;
}

void CALLBACK OnRequestStatus(HINTERNET request, DWORD_PTR context, DWORD status,
                              LPVOID information, DWORD length) {
    auto* notes = reinterpret_cast<RequestNotes*>(context);
    if (notes == nullptr) return;
    if (status == WINHTTP_CALLBACK_STATUS_REDIRECT && information != nullptr) {
        const auto* url = static_cast<const wchar_t*>(information);
        // The length counts characters; some stacks leave it 0 and end the text instead.
        notes->url = length > 0 ? std::wstring(url, length) : std::wstring(url);
        while (!notes->url.empty() && notes->url.back() == L'\0') notes->url.pop_back();
        notes->redirected = true;
        // Windows refuses a redirect to another scheme (12156); Wine asks the
        // same server for it as a path. Its answer is not used.
        if (!IsHttpOrHttps(notes->url)) notes->redirectRefused = true;
    } else if (status == WINHTTP_CALLBACK_STATUS_SENDING_REQUEST && notes->authorities != nullptr &&
               IsHttps(notes->url)) {
        // Each connection's certificate, redirects included, before anything
        // it answers is used.
        PCCERT_CONTEXT certificate = nullptr;
        DWORD size = sizeof certificate;
        if (!::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate,
                                  &size) ||
            !notes->authorities->Trusts(certificate)) {
            notes->untrusted = true;
        }
        if (certificate != nullptr) ::CertFreeCertificateContext(certificate);
    }
}

// Words for a failed send or receive of `url` (the hop that failed); empty
// when the caller has better ones.
std::string SendFailureText(DWORD error, const std::string& url, const std::string& proxy) {
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            // WinHTTP's word for a refused connection (a time-out has its own).
            return proxy.empty() ? ConnectionRefusedText(url)
                                 : "connection refused by the proxy " + proxy;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return proxy.empty() ? UnresolvedHostText(url)
                                 : "cannot resolve the host of the proxy " + proxy;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            return UntrustedCertificateText(url);
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            // Wine reports a certificate of an unknown authority this way too.
            return "the secure connection to " + url + " failed";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection to " + url + " broke off";
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return "refused redirect from " + url;
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return "refused redirect or unsupported address: " + url;
        default:
            return {};
    }
}

// Whether a send that failed this way may work through a proxy: the server
// could not be reached, rather than refused what was sent.
bool Unreachable(DWORD error) {
    return error == ERROR_WINHTTP_CANNOT_CONNECT || error == ERROR_WINHTTP_NAME_NOT_RESOLVED ||
           error == ERROR_WINHTTP_TIMEOUT || error == ERROR_WINHTTP_CONNECTION_ERROR;
}

// Takes a text WinHTTP handed out and frees it.
std::wstring TakeText(LPWSTR text) {
    std::wstring result = text != nullptr ? std::wstring(text) : std::wstring();
    if (text != nullptr) ::GlobalFree(text);
    return result;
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
    // Under Wine the call goes on until its socket times out; nobody waits for it.
    if (worker_ != nullptr) worker_->Abandon();
}

bool WinHttpClient::Cancelled() {
    std::lock_guard lock(cancelMutex_);
    return cancelled_;
}

void WinHttpClient::Track(void* request, CallWorker* worker) {
    std::lock_guard lock(cancelMutex_);
    current_ = request;
    worker_ = worker;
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
        // (Windows 8.1 on), else the configured default. Where neither
        // reaches the server, a send falls back to the proxy the user's
        // settings name (OpenSystemProxySession).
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
    if (!ignoreCertificateErrors && !caFile.empty() && !authorities_) {
        authorities_ = std::make_shared<CaFileTrust>(caFile);
        if (!authorities_->Loaded()) DEBUG_LOG("no certificate in %s", caFile.c_str());
    }

    ClearResponseValues();
    lastErrorText.clear();

    // The proxy is for this request only; later ones go out directly again.
    Handle proxySession;
    proxyName_.clear();
    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done && !Cancelled(); ++attempt) {
        bool sent = false;
        bool answered = false;
        done = SendOnce(proxySession ? proxySession.get() : session_, get, sent, answered);
        if (!done && !sent && !proxySession && !Cancelled() && Unreachable(lastErrorCode)) {
            // Sending failed: try the proxy the user's settings name for this URL.
            proxySession.reset(OpenSystemProxySession());
            if (proxySession) done = SendOnce(proxySession.get(), get, sent, answered);
        }
        // A failed body ends the request: another attempt would store the
        // part already written a second time.
        if (answered || lastErrorCode == kErrorRedirectFailed ||
            lastErrorCode == kErrorInvalidUrl || lastErrorCode == kErrorUnrecognizedScheme ||
            lastErrorCode == kErrorSecureFailure) {
            break;
        }
    }
    if (!done && Cancelled()) {
        lastErrorCode = kErrorCancelled;
        lastErrorText.clear();
    }
    return done;
}

void* WinHttpClient::OpenSystemProxySession() {
    std::wstring proxy;
    std::wstring bypass;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (::WinHttpGetIEProxyConfigForCurrentUser(&user)) {
        const std::wstring script = TakeText(user.lpszAutoConfigUrl);
        const std::wstring named = TakeText(user.lpszProxy);
        const std::wstring named_bypass = TakeText(user.lpszProxyBypass);
        if (!script.empty()) {
            // The user's configuration script decides (automatic detection is
            // the automatic session's part).
            WINHTTP_AUTOPROXY_OPTIONS options{};
            options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
            options.lpszAutoConfigUrl = script.c_str();
            options.fAutoLogonIfChallenged = TRUE;
            WINHTTP_PROXY_INFO info{};
            if (::WinHttpGetProxyForUrl(session_, Widen(requestUrl).c_str(), &options, &info)) {
                const std::wstring found = TakeText(info.lpszProxy);
                const std::wstring found_bypass = TakeText(info.lpszProxyBypass);
                if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
                    proxy = found;
                    bypass = found_bypass;
                }
            } else {
                DEBUG_LOG("the proxy script %s gave nothing for %s: %lu", Narrow(script).c_str(),
                          requestUrl.c_str(), ::GetLastError());
            }
        } else {
            proxy = named;
            bypass = named_bypass;
        }
    }
    if (proxy.empty()) {
        // The system's default proxy, which the automatic session leaves out
        // (and which Wine takes from the environment's http_proxy).
        WINHTTP_PROXY_INFO info{};
        if (::WinHttpGetDefaultProxyConfiguration(&info)) {
            const std::wstring found = TakeText(info.lpszProxy);
            const std::wstring found_bypass = TakeText(info.lpszProxyBypass);
            if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
                proxy = found;
                bypass = found_bypass;
            }
        }
    }
    if (proxy.empty()) return nullptr;
    HINTERNET session =
        ::WinHttpOpen(Widen(userAgent).c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                      bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0);
    if (session != nullptr) proxyName_ = Narrow(proxy);
    DEBUG_LOG("sending %s through the proxy %s", requestUrl.c_str(), Narrow(proxy).c_str());
    return session;
}

bool WinHttpClient::SendOnce(void* session, bool get, bool& sent, bool& answered) {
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

    ::WinHttpSetTimeouts(session, static_cast<int>(resolveTimeout),
                         static_cast<int>(connectTimeout), static_cast<int>(sendTimeout),
                         static_cast<int>(receiveTimeout));
    const Handle connection(::WinHttpConnect(session, host.c_str(), parts.nPort, 0));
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
    // The blocking calls run on a worker, so that Cancel() can end the wait
    // for them: closing the handle ends a call blocked on it on Windows, while
    // Wine's calls go on waiting on their socket until its time-out. What
    // such a call may still touch is owned by the calls (RequestCall).
    CallWorker worker;
    const auto call = std::make_shared<RequestCall>();
    // Cancel() closes the handle; whoever took it back from the tracking closes it.
    Track(request, &worker);
    const auto release = [&] {
        std::lock_guard lock(cancelMutex_);
        if (current_ == request) {
            ::WinHttpCloseHandle(request);
            current_ = nullptr;
        }
        worker_ = nullptr;
    };
    const struct Untrack {
        decltype(release)& untrack;
        ~Untrack() { untrack(); }
    } untrack{release};
    // Runs one blocking call with what the calls own; false with the call's
    // error, or ERROR_WINHTTP_OPERATION_CANCELLED when it was given up.
    const auto blocking = [&](BOOL (*body)(HINTERNET, RequestCall&)) {
        const bool returned =
            worker.Run([call, request, body] { call->Finish(body(request, *call)); });
        ::SetLastError(returned ? call->error : ERROR_WINHTTP_OPERATION_CANCELLED);
        return returned && call->done;
    };
    if (Cancelled()) return false;

    // Redirects: at most ten, and never from https to http (the rules of
    // redirect_rules.h; WinHTTP follows only http and https).
    DWORD redirects = kMaxRedirects;
    ::WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                       sizeof redirects);
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    ::WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    // The callbacks note the URL that answers (the last redirect's, else the
    // one asked for) and check each server's certificate against a CA file.
    RequestNotes& notes = call->notes;
    notes.url = url;
    if (ignoreCertificateErrors) {
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                      SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
        ::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    } else if (authorities_) {
        // The system's authorities make way for the CA file's; the callback
        // checks those, and WinHTTP still checks the name and the dates.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        ::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
        call->authorities = authorities_;
        notes.authorities = authorities_.get();
    }
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&notes);
    ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    ::WinHttpSetStatusCallback(request, OnRequestStatus,
                               WINHTTP_CALLBACK_FLAG_REDIRECT | WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                               0);

    // The status line and the headers have the receive limit too, as the
    // body's blocks have (WinHTTP's own limit for them is 90 s).
    if (receiveTimeout != 0) {
        DWORD limit = receiveTimeout;
        ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &limit, sizeof limit);
    }

    sent = blocking([](HINTERNET request, RequestCall&) {
        return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                    WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    });
    bool received = sent && !notes.untrusted;
    if (received) {
        received = blocking([](HINTERNET request, RequestCall&) {
            return ::WinHttpReceiveResponse(request, nullptr);
        });
    }
    // A call given up may still be writing the notes.
    if (Cancelled()) return false;
    if (!received || notes.untrusted || notes.redirectRefused) {
        // Our numbers are WinHTTP's own (a refused redirect is 12156 there too).
        const DWORD error = notes.untrusted         ? kErrorSecureFailure
                            : notes.redirectRefused ? kErrorRedirectFailed
                                                    : TransferError(::GetLastError());
        lastErrorCode = error;
        lastErrorText = notes.redirectRefused
                            ? "refused redirect to " + Narrow(notes.url)
                            : SendFailureText(error, Narrow(notes.url), proxyName_);
        DEBUG_LOG("WinHTTP request of %s failed: %lu", Narrow(notes.url).c_str(), error);
        return false;
    }
    answered = true;
    lastErrorText.clear();
    responseHeader = Narrow(QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF));
    ExtractHeaderValues();
    statusCode = Narrow(QueryText(request, WINHTTP_QUERY_STATUS_CODE));
    finalUrl = notes.redirected ? Narrow(notes.url) : requestUrl;
    DEBUG_LOG("%s answered %s from %s", requestUrl.c_str(), statusCode.c_str(), finalUrl.c_str());

    bodyBytes = 0;
    responseBody.clear();
    std::unique_ptr<FILE, FileCloser> file;
    if (!responseFilePath.empty()) {
        // Opened before the body arrives, so that an empty body still leaves a file.
        file.reset(platform::OpenFile(responseFilePath, "ab"));
        if (!file) {
            lastErrorCode = errno;
            return false;
        }
    }
    call->block.resize(kBlockSize);
    for (;;) {
        if (!blocking([](HINTERNET request, RequestCall& call) {
                return ::WinHttpReadData(request, call.block.data(), kBlockSize, &call.count);
            })) {
            lastErrorCode = Cancelled() ? kErrorCancelled : TransferError(::GetLastError());
            DEBUG_LOG("reading the body of %s failed: %u", requestUrl.c_str(), lastErrorCode);
            return false;
        }
        const DWORD count = call->count;
        if (count == 0) break;
        if (file) {
            if (std::fwrite(call->block.data(), 1, count, file.get()) != count) {
                lastErrorCode = errno;
                return false;
            }
        } else {
            responseBody.append(call->block.data(), count);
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
