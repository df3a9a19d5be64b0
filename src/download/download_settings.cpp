/*
 * Builds a DownloadSettings from the installer configuration and the stall-limit environment
 * variable, and turns the fractional stall limit into the whole units that libcurl options take.
 */
#include "download/download_settings.h"

#include <cmath>
#include <cstdlib>

#include "app/installer_config.h"

namespace {

// TARVO_STALL_SECONDS when it holds a positive number of seconds.
double StallSecondsFromEnvironment() {
    const char* text = std::getenv("TARVO_STALL_SECONDS");
    if (text == nullptr || *text == '\0') return DownloadSettings::kDefaultStallSeconds;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Trailing text such as "5s", NaN, infinity, zero, negatives and anything over a day all fall
    // back to the default instead of failing.
    if (*end != '\0' || !std::isfinite(value) || value <= 0.0 || value > 86400.0) {
        return DownloadSettings::kDefaultStallSeconds;
    }
    return value;
}

}  // namespace

long DownloadSettings::StallWholeSeconds() const {
    const double whole = std::ceil(stallSeconds);
    // Rounds up and never gives 0: a limit of 0.2 s becomes 1, and 1.5 s becomes 2.
    return whole < 1.0 ? 1L : static_cast<long>(whole);
}

long DownloadSettings::StallMilliseconds() const {
    const double milliseconds = std::ceil(stallSeconds * 1000.0);
    return milliseconds < 1.0 ? 1L : static_cast<long>(milliseconds);
}

DownloadSettings DownloadSettings::FromConfig() {
    DownloadSettings settings;
    settings.insecureTls = InstallerConfig().m_InsecureTls;
    settings.getRealUrl = InstallerConfig().m_IsGetRealUrl;
    settings.stallSeconds = StallSecondsFromEnvironment();
    settings.packagePublicKey = InstallerConfig().m_PackagePublicKey;
    return settings;
}
