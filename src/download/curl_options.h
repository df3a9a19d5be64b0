#pragma once

#include <curl/curl.h>

#include <string_view>

#include "download/download_settings.h"

// libcurl set-up shared by the downloaders.

// At most this many redirects are followed; a loop fails instead of going on.
inline constexpr long kMaxRedirects = 10;

// Initialises libcurl once per process, before the first handle is made.
void EnsureCurlInitialised();

// Certificate checks as the settings ask: on unless insecureTls; the
// settings' extra authorities when given. The results of the options, ORed.
int ApplyTlsSettings(CURL* curl, const DownloadSettings& settings);

// What a request of `url` may reach: http, https and file for the address
// as given; through redirects only http and https, and only https from an
// https address (see redirect_rules.h); at most kMaxRedirects of them; a
// connection must be made within 60 s (or the stall limit when it is
// shorter). The results of the options, ORed.
int ApplyRequestLimits(CURL* curl, const DownloadSettings& settings, std::string_view url);

// A request without body (a probe) ends once the stall limit has passed,
// whether the server answered or not.
int ApplyProbeLimits(CURL* curl, const DownloadSettings& settings);

// A body that moves less than one byte per second for `seconds` fails.
int ApplyStallLimit(CURL* curl, long seconds);

// A libcurl write callback that drops what it is given (for probes).
size_t DiscardCallback(char* data, size_t size, size_t count, void* user);
