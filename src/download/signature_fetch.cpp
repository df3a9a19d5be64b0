/*
 * Fetches a signature file over HTTP with either libcurl or libsoup, under a byte limit and a
 * single time limit for the whole request. Each function builds a fresh handle or session, applies
 * the caller's TLS settings and the redirect rules, and runs the request. The outcome goes into a
 * FetchedSignature as either the body or a one-line reason. A stop from the asking downloader ends
 * the request: through TransferStop for libcurl, and through a linked GCancellable for libsoup.
 * The libsoup path sends directly first and retries once through the system proxy when no response
 * came back.
 */
#include "download/signature_fetch.h"

#ifdef VANTYX_HAS_SOUP
#include <libsoup/soup.h>
#endif

#include "download/curl_options.h"
#ifdef VANTYX_HAS_SOUP
#include "download/gobject_ptr.h"
#endif
#include "download/redirect_rules.h"
#ifdef VANTYX_HAS_SOUP
#include "download/request_deadline.h"
#endif

namespace {

constexpr long kConnectTimeoutSeconds = 15;

struct CurlSink {
    std::string body;
    bool tooLong = false;
};

// Returning fewer bytes than were given makes libcurl abort the transfer, and tooLong tells that
// abort apart from other write errors. For example, 16000 bytes held plus 500 arriving gives
// 16500, which is over 16384, so the fetch fails.
size_t KeepBounded(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<CurlSink*>(user);
    const size_t length = size * count;
    if (sink->body.size() + length > kMaxSignatureBytes) {
        sink->tooLong = true;
        return 0;
    }
    sink->body.append(data, length);
    return length;
}

std::string TooLongText() {
    return "longer than " + std::to_string(kMaxSignatureBytes) + " bytes";
}

#ifdef VANTYX_HAS_SOUP
// Returns the caller's flag as the verdict on a certificate that libsoup found problems with; true
// accepts it anyway.
gboolean AcceptCertificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
    return *static_cast<const bool*>(data);
}

// The system's proxy for the address; false when it names none.
bool UseSystemProxy(SoupSession* session, const std::string& url) {
    gchar** proxies =
        g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, nullptr);
    if (!proxies) return false;
    const bool direct = !proxies[0] || g_str_equal(proxies[0], "direct://");
    if (!direct) {
        // A simple resolver with that one proxy and no exclusions replaces the session's resolver
        // for the retry.
        GObjectPtr<GProxyResolver> fixed(g_simple_proxy_resolver_new(proxies[0], nullptr));
        soup_session_set_proxy_resolver(session, fixed.get());
    }
    g_strfreev(proxies);
    return !direct;
}

std::string TakeError(GError* error) {
    // Frees the GError and keeps a copy of its message.
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}
#endif

}  // namespace

FetchedSignature FetchSignatureWithCurl(const std::string& url, const DownloadSettings& settings,
                                        TransferStop* stop) {
    FetchedSignature fetched;
    EnsureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl) {
        fetched.error = "no libcurl handle";
        return fetched;
    }
    CurlSink sink;
    int options = 0;
    // Makes libcurl keep its timeouts without signals, as it requires in a threaded program.
    options |= curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    options |= curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    options |= ApplyRedirectRules(curl, url);
    options |= ApplyTlsSettings(curl, settings);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBounded);
    options |= curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // HTTP statuses of 400 and above become an error result, so an error page is not taken as a
    // body; the status is reported below.
    options |= curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    options |= curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    options |= curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(kSignatureTimeoutMs));
    if (stop) options |= stop->Attach(curl);
    // Any setopt failure leaves a non-zero result and skips the request.
    int result = options;
    if (options == 0) result = stop ? stop->Perform(curl) : curl_easy_perform(curl);
    // Reads information from the handle, so it must run before curl_easy_cleanup.
    LogRefusedRedirect(curl, result);
    // Checked before the result, because an over-long body also ends in a write error that would
    // otherwise be reported as one.
    if (sink.tooLong) {
        fetched.error = TooLongText();
    } else if (result != CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        fetched.error = std::string(curl_easy_strerror(static_cast<CURLcode>(result))) +
                        " (status " + std::to_string(status) + ")";
    } else {
        fetched.ok = true;
        fetched.body = std::move(sink.body);
    }
    curl_easy_cleanup(curl);
    return fetched;
}

#ifdef VANTYX_HAS_SOUP
FetchedSignature FetchSignatureWithSoup(const std::string& url, const DownloadSettings& settings,
                                        GCancellable* stop) {
    FetchedSignature fetched;
    GObjectPtr<SoupSession> session(soup_session_new());
    soup_session_set_user_agent(session.get(), "WinHttpClient");
    // Zero turns off the session's own timeout; the deadline below bounds the whole request
    // instead.
    soup_session_set_timeout(session.get(), 0);
    // No proxy for the first attempt; the system's proxy is set only for the retry.
    soup_session_set_proxy_resolver(session.get(), nullptr);
    // Without the decoder the body is read as it was sent, so the size limit counts those bytes.
    soup_session_remove_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
    // A configured CA file becomes the session's trust database; when it cannot be loaded, the
    // fetch fails with GLib's reason.
    if (!settings.caFile.empty()) {
        GError* error = nullptr;
        GObjectPtr<GTlsDatabase> database(g_tls_file_database_new(settings.caFile.c_str(), &error));
        if (!database) {
            fetched.error = TakeError(error);
            return fetched;
        }
        soup_session_set_tls_database(session.get(), database.get());
    }

    // One limit for the whole request, whatever step it is in.
    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    RequestDeadline deadline;
    deadline.Arm(cancellable.get(), kSignatureTimeoutMs);
    // A stop of the downloader ends the request too.
    const gulong stopHandler =
        stop ? g_cancellable_connect(stop, G_CALLBACK(+[](GCancellable*, gpointer request) {
                                         g_cancellable_cancel(static_cast<GCancellable*>(request));
                                     }),
                                     cancellable.get(), nullptr)
             : 0;
    // Disconnects the link on every return, so the stop cannot later cancel a released
    // cancellable. When stop was already cancelled, GLib runs the callback at once and returns a
    // handler of 0, which is skipped here.
    struct Disconnect {
        GCancellable* stop;
        gulong handler;
        ~Disconnect() {
            if (stop && handler) g_cancellable_disconnect(stop, handler);
        }
    } disconnect{stop, stopHandler};
    // Passed to AcceptCertificate by address, so only insecureTls lets a failed certificate
    // through.
    bool insecure = settings.insecureTls;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> body;
    // At most two attempts; the second happens only after UseSystemProxy has installed a proxy.
    for (int attempt = 0; attempt < 2 && !body; ++attempt) {
        message.reset(soup_message_new("GET", url.c_str()));
        if (!message) {
            fetched.error = "not an address";
            return fetched;
        }
        g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(AcceptCertificate),
                         &insecure);
        // Lives for one attempt and disconnects its handler when the iteration ends; on a refused
        // redirect it cancels the shared cancellable.
        SoupRedirectGuard guard(message.get(), cancellable.get());
        GError* error = nullptr;
        body.reset(soup_session_send(session.get(), message.get(), cancellable.get(), &error));
        g_signal_handlers_disconnect_by_data(message.get(), &insecure);
        if (body) break;
        const std::string reason = TakeError(error);
        // A refused redirect and an expired deadline both surface as a cancellation, so those
        // reasons take precedence over GLib's message.
        fetched.error = guard.Refused()      ? "redirect refused"
                        : deadline.Expired() ? "timed out"
                                             : reason;
        // Sent through the system's proxy once, when it could not be sent directly.
        const bool unanswered = soup_message_get_status(message.get()) == SOUP_STATUS_NONE;
        // Retries only when the direct attempt got no status at all; an HTTP answer, a refused
        // redirect or an expired deadline ends the fetch.
        if (attempt > 0 || guard.Refused() || deadline.Expired() || !unanswered ||
            !UseSystemProxy(session.get(), url)) {
            return fetched;
        }
    }

    const unsigned status = soup_message_get_status(message.get());
    // Redirects were followed inside the send, so this is the final response's status; anything
    // outside 2xx fails, and for example a 404 reports "status 404".
    if (status < 200 || status > 299) {
        fetched.error = "status " + std::to_string(status);
        return fetched;
    }
    char block[4096];
    for (;;) {
        GError* error = nullptr;
        const gssize count =
            g_input_stream_read(body.get(), block, sizeof block, cancellable.get(), &error);
        if (count < 0) {
            const std::string reason = TakeError(error);
            fetched.error = deadline.Expired() ? "timed out" : reason;
            return fetched;
        }
        if (count == 0) break;
        // Checked before appending, and the partial body is cleared so nothing over the limit is
        // handed on.
        if (fetched.body.size() + count > kMaxSignatureBytes) {
            fetched.body.clear();
            fetched.error = TooLongText();
            return fetched;
        }
        fetched.body.append(block, count);
    }
    deadline.Disarm();
    fetched.ok = true;
    return fetched;
}
#endif
