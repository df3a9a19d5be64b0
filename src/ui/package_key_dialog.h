#pragma once

#include <string>

namespace skinui {
class Host;
}  // namespace skinui

// Before the main window opens: with a pinned package key that does not
// decode no download could ever be verified, so the user sees the
// download-failure dialog and the installer goes no further (PackageKeyRefusal
// says why). True when the key is usable or none is pinned.
bool ConfirmPackageKey(skinui::Host& host, const std::string& keyText);
