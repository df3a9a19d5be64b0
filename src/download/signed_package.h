#pragma once

#include <string>
#include <string_view>

#include "download/download_settings.h"
#include "download/signature_fetch.h"

// A package refused for its signature is reported with this text (1006).
inline constexpr std::string_view kSignatureRefusedMessage = "安装包签名校验失败";
// The same, for a person reading the unattended mode's reasons.
inline constexpr const char* kSignatureRefusedReason =
    "signature check failed: no valid signature by the pinned key for the package";

// The stack a downloader fetched its package with; the signature comes the
// same way.
enum class SignatureTransport { kLibcurl, kSoup };

// Whether a downloaded package, whose MD5 check has passed, may be taken.
// Always, when no key is pinned. Otherwise only when the signature at the
// final URL with ".minisig" appended was made with the pinned key, verifies
// over the package and carries a trusted comment that verifies too. `blake2b`
// is the package's BLAKE2b-512 taken while it arrived (empty: the file is
// hashed here). A refused package is deleted at once, and the log says which
// check refused it. `stop` ends the fetch of the signature when the
// downloader is stopped meanwhile.
bool AcceptSignedPackage(const DownloadSettings& settings, SignatureTransport transport,
                         const std::string& finalUrl, const std::string& packagePath,
                         std::string_view blake2b, const FetchStop& stop = {});
