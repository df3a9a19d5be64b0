#pragma once

#include <string>
#include <string_view>

// Why the installer cannot go on with a pinned package key: empty when none
// is pinned or the key decodes; the download engine's reason when the engine
// cannot be loaded (nothing could be downloaded, whatever the key); otherwise
// kUndecodablePackageKeyText. A line for standard error, the program's name
// first.
std::string PackageKeyRefusal(std::string_view keyText);
