/*
 * Enforces where downloads may be redirected, for both libcurl and libsoup. RedirectAllowed and
 * Downgrades compare URL schemes. libcurl gets the rule as an allowed-protocols option chosen from
 * the starting address. SoupRedirectGuard instead judges each hop of a libsoup message as the
 * message restarts, and cancels the request when a hop breaks the rule.
 */
#include "download/redirect_rules.h"

#include <strings.h>

#include "app/debug_log.h"

namespace {

bool HasScheme(std::string_view url, std::string_view scheme) {
    return url.size() > scheme.size() && url[scheme.size()] == ':' &&
           strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

#ifdef VANTYX_HAS_SOUP
std::string UriText(SoupMessage* message) {
    char* text = g_uri_to_string(soup_message_get_uri(message));
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}
#endif

}  // namespace

bool RedirectAllowed(std::string_view from, std::string_view to) {
    // Any other target scheme, such as ftp, is refused whatever the source.
    if (HasScheme(to, "https")) return true;
    return HasScheme(to, "http") && !HasScheme(from, "https");
}

bool Downgrades(std::string_view from, std::string_view to) {
    return HasScheme(from, "https") && !HasScheme(to, "https");
}

int ApplyRedirectRules(CURL* curl, std::string_view url) {
    return curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                            HasScheme(url, "https") ? "https" : "http,https");
}

void LogRefusedRedirect(CURL* curl, int result) {
    // libcurl reports a redirect to a scheme outside the allowed list with this code, so other
    // failures are not logged as refusals.
    if (result != CURLE_UNSUPPORTED_PROTOCOL) return;
    char* url = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return;
    DEBUG_LOG(
        "refused the redirect to %s: downloads are redirected only to https from https, "
        "and to http or https otherwise",
        url);
}

#ifdef VANTYX_HAS_SOUP
SoupRedirectGuard::SoupRedirectGuard(SoupMessage* message, GCancellable* cancellable)
    : message_(message), cancellable_(cancellable), current_(UriText(message)) {
    g_signal_connect(message_, "restarted", G_CALLBACK(OnRestarted), this);
}

SoupRedirectGuard::~SoupRedirectGuard() {
    // Removes the handler bound to this guard, so the signal can no longer reach a destroyed
    // guard.
    g_signal_handlers_disconnect_by_data(message_, this);
}

void SoupRedirectGuard::OnRestarted(SoupMessage* message, gpointer data) {
    auto* self = static_cast<SoupRedirectGuard*>(data);
    const std::string next = UriText(message);
    if (!RedirectAllowed(self->current_, next)) {
        DEBUG_LOG(
            "refused the redirect from %s to %s: downloads are redirected only to https "
            "from https, and to http or https otherwise",
            self->current_.c_str(), next.c_str());
        self->refused_ = true;
        g_cancellable_cancel(self->cancellable_);
    }
    // Updated even after a refusal, so each hop is judged against the one before it.
    self->current_ = next;
}
#endif
