#pragma once

#include <curl/curl.h>
#ifdef VANTYX_HAS_SOUP
#include <libsoup/soup.h>
#endif

#include <string>
#include <string_view>

// Where a download may be redirected: to http and https only, and from an
// https address to https only, so that nobody on the path can turn a
// protected download into a plain one.

// Whether a redirect from one address to another keeps to the rules.
bool RedirectAllowed(std::string_view from, std::string_view to);
// Whether going from one address to the other leaves https for something else.
bool Downgrades(std::string_view from, std::string_view to);

// libcurl: restricts the redirects of a request of `url`. The result of the
// option.
int ApplyRedirectRules(CURL* curl, std::string_view url);
// libcurl: after a request, says in the log when a redirect was refused.
void LogRefusedRedirect(CURL* curl, int result);

#ifdef VANTYX_HAS_SOUP
// libsoup: watches the redirects of one message while it lives, and cancels
// the request when one breaks the rules.
class SoupRedirectGuard {
public:
    SoupRedirectGuard(SoupMessage* message, GCancellable* cancellable);
    ~SoupRedirectGuard();
    SoupRedirectGuard(const SoupRedirectGuard&) = delete;
    SoupRedirectGuard& operator=(const SoupRedirectGuard&) = delete;

    // Whether the request was cancelled for a redirect.
    bool Refused() const { return refused_; }

private:
    static void OnRestarted(SoupMessage* message, gpointer self);

    SoupMessage* message_;
    GCancellable* cancellable_;
    std::string current_;
    bool refused_ = false;
};
#endif
