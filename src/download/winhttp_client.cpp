/*
 * The libsoup backend of WinHttpClient. SendHttpRequest checks the verb and URL, opens the session
 * once, then makes up to kAttempts attempts. Each attempt calls Send, which builds a fresh message
 * and cancellable, connects handlers that re-arm a RequestDeadline for each phase, and blocks in
 * soup_session_send. When nothing was written, UseSystemProxy points the session at the system
 * proxy and the send is repeated. A response is then turned into responseHeader and its values,
 * and ReadBody streams the body. Track shares the current cancellable with Cancel() under
 * cancelMutex_, so another thread can end any blocked step.
 */
#include "download/winhttp_client.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/debug_log.h"
#include "download/failure_text.h"
#include "download/gobject_ptr.h"
#include "download/header_pattern.h"
#include "download/redirect_rules.h"
#include "download/request_deadline.h"

// What the signal handlers of one send need.
struct WinHttpSendContext {
    WinHttpClient* client;
    RequestDeadline* deadline;
    GCancellable* cancellable;
    // Set once the request body has gone out; SendHttpRequest then tries no proxy, because the
    // server may already have the request.
    bool wroteRequest = false;
};

namespace {

using SendContext = WinHttpSendContext;

// Counts attempts, not sends: a proxy retry runs inside the same attempt.
constexpr int kAttempts = 3;
// Host and path-plus-query limits; a URL over either gets kErrorInvalidUrl before anything is
// sent.
constexpr size_t kMaxHostLength = 260;
constexpr size_t kMaxPathLength = 1300;
// One buffer of this size is reused for every read of the body.
constexpr size_t kBlockSize = 64 * 1024;

// Lets each early return in ReadBody close the response file.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file) std::fclose(file);
    }
};

// Gives each connection phase its own limit: resolving uses resolveTimeout, connecting uses
// connectTimeout, and a completed connection uses sendTimeout. Other events leave the running
// limit in place.
void OnNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
    auto* context = static_cast<SendContext*>(data);
    const WinHttpClient& client = *context->client;
    switch (event) {
        case G_SOCKET_CLIENT_RESOLVING:
            context->deadline->Arm(context->cancellable, client.resolveTimeout);
            break;
        case G_SOCKET_CLIENT_CONNECTING:
            context->deadline->Arm(context->cancellable, client.connectTimeout);
            break;
        case G_SOCKET_CLIENT_COMPLETE:
            context->deadline->Arm(context->cancellable, client.sendTimeout);
            break;
        default:
            break;
    }
}

// Once the request is written, the limit becomes receiveTimeout, which then covers the wait for
// the status line and headers.
void OnWroteBody(SoupMessage*, gpointer data) {
    auto* context = static_cast<SendContext*>(data);
    context->wroteRequest = true;
    context->deadline->Arm(context->cancellable, context->client->receiveTimeout);
}

// Returning TRUE accepts a certificate that failed verification, so only ignoreCertificateErrors
// decides.
gboolean OnAcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
    return static_cast<SendContext*>(data)->client->ignoreCertificateErrors;
}

// Each header becomes its own "Name: value" line with CR LF, so a repeated header gives several
// lines.
void AppendHeaderLine(const char* name, const char* value, gpointer data) {
    auto* text = static_cast<std::string*>(data);
    *text += name;
    *text += ": ";
    *text += value;
    *text += "\r\n";
}

// Any version other than 1.0 or 2 is written as HTTP/1.1.
const char* HttpVersionText(SoupHTTPVersion version) {
    switch (version) {
        case SOUP_HTTP_1_0:
            return "HTTP/1.0";
        case SOUP_HTTP_2_0:
            return "HTTP/2";
        default:
            return "HTTP/1.1";
    }
}

}  // namespace

WinHttpClient::WinHttpClient(std::string url) : requestUrl(std::move(url)) {}

// Drops the reference to a cancellable that is still tracked before the session goes.
WinHttpClient::~WinHttpClient() {
    Track(nullptr);
    if (session) g_object_unref(session);
}

// The flag stays set: the attempt loop stops, and Track cancels every cancellable handed to it
// later.
void WinHttpClient::Cancel() {
    std::lock_guard lock(cancelMutex_);
    cancelled_ = true;
    if (current_) g_cancellable_cancel(current_);
}

bool WinHttpClient::Cancelled() {
    std::lock_guard lock(cancelMutex_);
    return cancelled_;
}

// The new cancellable gets its own reference. The old one is released outside the lock. A Cancel()
// that came before this call still cancels the new one at once.
void WinHttpClient::Track(GCancellable* cancellable) {
    GCancellable* released = nullptr;
    {
        std::lock_guard lock(cancelMutex_);
        released = current_;
        current_ = cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr;
        if (current_ && cancelled_) g_cancellable_cancel(current_);
    }
    if (released) g_object_unref(released);
}

// Does nothing once a session exists. When the CA file cannot be read, the session is destroyed,
// so the next request tries again.
bool WinHttpClient::OpenSession() {
    if (session) return true;
    session = soup_session_new();
    soup_session_set_user_agent(session, userAgent.c_str());
    // Each step has its own limit (RequestDeadline); the session's single I/O
    // timeout would cut across them.
    soup_session_set_timeout(session, 0);
    // Requests go out directly; a proxy is used only when that fails.
    soup_session_set_proxy_resolver(session, nullptr);
    // Packages are stored as served: nothing asks for compressed bodies.
    soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
    if (!caFile.empty()) {
        GError* error = nullptr;
        GObjectPtr<GTlsDatabase> database(g_tls_file_database_new(caFile.c_str(), &error));
        if (!database) {
            DEBUG_LOG("cannot read the authorities in %s: %s", caFile.c_str(), error->message);
            g_error_free(error);
            lastErrorCode = kErrorSecureFailure;
            g_object_unref(session);
            session = nullptr;
            return false;
        }
        soup_session_set_tls_database(session, database.get());
    }
    return true;
}

// The checks run in this order: empty URL, verb, session, parse, scheme, then lengths. The first
// failure sets lastErrorCode. For example, path "/a" with query "b=1" gives the 6-character path
// "/a?b=1".
bool WinHttpClient::SendHttpRequest(std::string_view verb) {
    lastErrorText.clear();
    if (requestUrl.empty()) {
        lastErrorCode = kErrorPathNotFound;
        return false;
    }
    const bool get = verb.size() == 3 && strncasecmp(verb.data(), "GET", 3) == 0;
    const bool post = verb.size() == 4 && strncasecmp(verb.data(), "POST", 4) == 0;
    if (!get && !post) {
        lastErrorCode = kErrorInvalidParameter;
        return false;
    }
    if (!OpenSession()) return false;

    GError* error = nullptr;
    // G_URI_FLAGS_ENCODED keeps percent escapes as written, so the length check counts them as
    // sent.
    GUri* uri = g_uri_parse(requestUrl.c_str(), G_URI_FLAGS_ENCODED, &error);
    if (!uri) {
        g_error_free(error);
        lastErrorCode = kErrorInvalidUrl;
        return false;
    }
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    const std::string path = std::string(g_uri_get_path(uri)) +
                             (g_uri_get_query(uri) ? std::string("?") + g_uri_get_query(uri) : "");
    const bool web =
        g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
    // hostName is set before the scheme check, so a rejected scheme still leaves the host
    // recorded.
    hostName = host ? host : "";
    g_uri_unref(uri);
    if (!web) {
        lastErrorCode = kErrorUnrecognizedScheme;
        return false;
    }
    if (hostName.empty() || hostName.size() > kMaxHostLength || path.size() > kMaxPathLength) {
        lastErrorCode = kErrorInvalidUrl;
        return false;
    }

    // Only a request that passed every check clears the previous response's values.
    ClearResponseValues();

    // One deadline serves every send and read; each Arm replaces the limit that was running.
    RequestDeadline deadline;
    bool proxied = false;
    bool done = false;
    // Once a proxy has been set, the later attempts of this request also go through it. The
    // resolver is reset only after the loop.
    for (int attempt = 0; attempt < kAttempts && !done && !Cancelled(); ++attempt) {
        SendContext context{this, &deadline, nullptr};
        GObjectPtr<GCancellable> cancellable;
        GObjectPtr<SoupMessage> message;
        GObjectPtr<GInputStream> body(Send(get ? "GET" : "POST", context, cancellable, message));
        // The proxy is tried only when nothing was written, for the reason given at wroteRequest.
        if (!body && !context.wroteRequest) {
            // Sending failed: try the proxy the system names for this URL.
            if (Cancelled() || !UseSystemProxy()) continue;
            proxied = true;
            // A fresh context, since Send disconnected the handlers of the old one; wroteRequest
            // starts false again.
            context = SendContext{this, &deadline, nullptr};
            body.reset(Send(get ? "GET" : "POST", context, cancellable, message));
        }
        // A refused redirect would be refused again, so no further attempt is made.
        if (!body && lastErrorCode == kErrorRedirectFailed) break;
        if (!body) continue;

        // The header, status and final URL are stored before the body is read, so they stay set
        // when the body fails.
        ReadResponseHeader(message.get());
        ExtractHeaderValues();
        statusCode = std::to_string(soup_message_get_status(message.get()));
        // g_uri_to_string allocates a copy, which is freed once finalUrl holds it.
        char* answered = g_uri_to_string(soup_message_get_uri(message.get()));
        finalUrl = answered;
        g_free(answered);
        // A failed body ends the request: another attempt would store the
        // part already written a second time.
        if (!ReadBody(body.get(), cancellable.get(), deadline)) break;
        done = true;
    }
    // Releases the last cancellable, so a later Cancel() does not touch a finished request.
    Track(nullptr);
    // kErrorCancelled replaces the last attempt's error only when the request did not succeed.
    if (!done && Cancelled()) lastErrorCode = kErrorCancelled;
    if (proxied) {
        // The proxy was for this request; connections made through it are not
        // kept for later ones, which go out directly again.
        soup_session_set_proxy_resolver(session, nullptr);
        soup_session_abort(session);
    }
    return done;
}

// The caller owns the message and the cancellable: the headers are read from the message, and the
// body read uses the cancellable after this returns.
GInputStream* WinHttpClient::Send(const char* verb, WinHttpSendContext& context,
                                  GObjectPtr<GCancellable>& cancellable,
                                  GObjectPtr<SoupMessage>& message) {
    cancellable.reset(g_cancellable_new());
    // Null here means libsoup could not build a message from requestUrl.
    message.reset(soup_message_new(verb, requestUrl.c_str()));
    if (!message) {
        lastErrorCode = kErrorInvalidUrl;
        return nullptr;
    }
    context.cancellable = cancellable.get();
    Track(cancellable.get());
    g_signal_connect(message.get(), "network-event", G_CALLBACK(OnNetworkEvent), &context);
    g_signal_connect(message.get(), "wrote-body", G_CALLBACK(OnWroteBody), &context);
    g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(OnAcceptCertificate),
                     &context);
    // A connection kept from an earlier request goes straight to sending.
    context.deadline->Arm(cancellable.get(), sendTimeout);
    GError* error = nullptr;
    // Refused() after the send separates a refused redirect from the other failures.
    SoupRedirectGuard redirects(message.get(), cancellable.get());
    GInputStream* body = soup_session_send(session, message.get(), cancellable.get(), &error);
    // Disarmed so the send's limit cannot cut into the body read, which arms its own.
    context.deadline->Disarm();
    // The handlers must not outlive this call's context.
    g_signal_handlers_disconnect_by_data(message.get(), &context);
    if (!body) {
        // A refused redirect comes first, then an expired deadline. An expired deadline counts as
        // a time-out whatever error the send reported.
        lastErrorCode = redirects.Refused()           ? kErrorRedirectFailed
                        : context.deadline->Expired() ? kErrorTimeout
                                                      : ErrorCode(error);
        if (redirects.Refused()) {
            lastErrorText = "refused redirect from " + requestUrl;
        } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CONNECTION_REFUSED) {
            lastErrorText = ConnectionRefusedText(requestUrl);
        } else if (!context.deadline->Expired()) {
            lastErrorText = std::string(error->message) + " (" + requestUrl + ")";
        }
        DEBUG_LOG("request to %s failed: %s (%u)", requestUrl.c_str(), error->message,
                  lastErrorCode);
        g_error_free(error);
    }
    return body;
}

bool WinHttpClient::UseSystemProxy() {
    // The lookup may run a configuration script; Cancel() ends it too.
    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Track(cancellable.get());
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), requestUrl.c_str(),
                                              cancellable.get(), &error);
    if (!proxies) {
        lastErrorCode = ErrorCode(error);
        DEBUG_LOG("no system proxy for %s: %s", requestUrl.c_str(), error->message);
        g_error_free(error);
        return false;
    }
    const bool direct = !proxies[0] || g_str_equal(proxies[0], "direct://");
    if (!direct) {
        DEBUG_LOG("sending %s through the system proxy %s", requestUrl.c_str(), proxies[0]);
        // A fixed resolver sends every request of the session through this proxy until
        // SendHttpRequest sets it back to none.
        GObjectPtr<GProxyResolver> fixed(g_simple_proxy_resolver_new(proxies[0], nullptr));
        soup_session_set_proxy_resolver(session, fixed.get());
    }
    g_strfreev(proxies);
    return !direct;
}

// Builds text laid out like "HTTP/1.1 200 OK" with CR LF, then the header lines and a blank line.
// ExtractHeaderValues parses that layout.
void WinHttpClient::ReadResponseHeader(SoupMessage* message) {
    const char* reason = soup_message_get_reason_phrase(message);
    responseHeader = std::string(HttpVersionText(soup_message_get_http_version(message))) + " " +
                     std::to_string(soup_message_get_status(message)) + " " +
                     (reason ? reason : "") + "\r\n";
    soup_message_headers_foreach(soup_message_get_response_headers(message), AppendHeaderLine,
                                 &responseHeader);
    responseHeader += "\r\n";
}

// "ab" keeps what the file already holds; bodyBytes counts only this response.
bool WinHttpClient::ReadBody(GInputStream* body, GCancellable* cancellable,
                             RequestDeadline& deadline) {
    bodyBytes = 0;
    responseBody.clear();
    std::unique_ptr<FILE, FileCloser> file;
    if (!responseFilePath.empty()) {
        // Opened once for the whole body, before it arrives, so that an
        // empty body still leaves an (empty) file.
        file.reset(std::fopen(responseFilePath.c_str(), "ab"));
        if (!file) {
            lastErrorCode = errno;
            lastErrorText = WriteFailureText(errno, responseFilePath);
            DEBUG_LOG("Failed to open response file. Error code: %d",
                      static_cast<int>(lastErrorCode));
            return false;
        }
    }
    std::string block(kBlockSize, '\0');
    for (;;) {
        GError* error = nullptr;
        // The limit covers each read, not the whole body. With receiveTimeout 30000, a long
        // download that delivers a block every few seconds never expires.
        deadline.Arm(cancellable, receiveTimeout);
        const gssize count =
            g_input_stream_read(body, block.data(), block.size(), cancellable, &error);
        deadline.Disarm();
        if (count < 0) {
            lastErrorCode = deadline.Expired() ? kErrorTimeout : ErrorCode(error);
            if (!deadline.Expired())
                lastErrorText = std::string(error->message) + " (" + requestUrl + ")";
            DEBUG_LOG("reading the body of %s failed: %s (%u)", requestUrl.c_str(), error->message,
                      lastErrorCode);
            g_error_free(error);
            return false;
        }
        // A read of 0 bytes is the end of the stream.
        if (count == 0) break;
        if (file) {
            if (std::fwrite(block.data(), 1, count, file.get()) != static_cast<size_t>(count)) {
                lastErrorCode = errno;
                lastErrorText = WriteFailureText(errno, responseFilePath);
                DEBUG_LOG("Failed to write response data. Error code: %d",
                          static_cast<int>(lastErrorCode));
                return false;
            }
        } else {
            responseBody.append(block.data(), count);
        }
        bodyBytes += count;
        // The count is cumulative: after two full blocks it is 131072.
        if (onBodyProgress) onBodyProgress(bodyBytes);
    }
    // release() hands the file to fclose, so the deleter cannot close it a second time. An fclose
    // failure means buffered data may not have been written.
    if (file && std::fclose(file.release()) != 0) {
        lastErrorCode = errno;
        lastErrorText = WriteFailureText(errno, responseFilePath);
        DEBUG_LOG("Failed to write response data. Error code: %d", static_cast<int>(lastErrorCode));
        return false;
    }
    return true;
}

// The domains are checked first, because the same code number means different things in different
// domains.
uint32_t WinHttpClient::ErrorCode(const GError* error) {
    if (!error) return kErrorInternal;
    if (error->domain == G_RESOLVER_ERROR) return kErrorNameNotResolved;
    if (error->domain == G_TLS_ERROR) return kErrorSecureFailure;
    if (error->domain == SOUP_SESSION_ERROR) {
        // WinHTTP fails a redirect loop, and a redirect to another scheme,
        // as a failed redirect.
        if (error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS ||
            error->code == SOUP_SESSION_ERROR_REDIRECT_BAD_URI) {
            return kErrorRedirectFailed;
        }
        return kErrorInvalidServerResponse;
    }
    if (error->domain != G_IO_ERROR) return kErrorInternal;
    switch (error->code) {
        // Cancellation maps to a time-out here; SendHttpRequest turns it into kErrorCancelled when
        // Cancel() was called and the request did not succeed.
        case G_IO_ERROR_CANCELLED:
        case G_IO_ERROR_TIMED_OUT:
            return kErrorTimeout;
        case G_IO_ERROR_HOST_NOT_FOUND:
            return kErrorNameNotResolved;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_PROXY_FAILED:
        case G_IO_ERROR_PROXY_AUTH_FAILED:
        case G_IO_ERROR_PROXY_NEED_AUTH:
        case G_IO_ERROR_PROXY_NOT_ALLOWED:
            return kErrorCannotConnect;
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_PARTIAL_INPUT:
        case G_IO_ERROR_NOT_CONNECTED:
            return kErrorConnectionError;
        default:
            return kErrorInternal;
    }
}
