/*
 * Decodes the key first and blames the download engine before the key, because without the engine
 * nothing could be downloaded whatever the key.
 */
#include "download/package_key_refusal.h"

#include "download/downloader_factory.h"
#include "download/package_signature.h"

std::string PackageKeyRefusal(std::string_view keyText) {
    if (keyText.empty() || DecodePackagePublicKey(keyText)) return {};
    if (const std::string failure = DownloadEngineFailure(); !failure.empty()) {
        return "vantyx-installer: " + failure;
    }
    return kUndecodablePackageKeyText;
}
