/*
 * Decides whether a downloaded package is kept by fetching and verifying its minisign signature.
 * The steps run in order: key decoding, fetch, parse, verify. The first failure goes through
 * refuse, which logs the step and its reason, deletes the package and returns false. The signature
 * is fetched over the same stack the package came by.
 */
#include "download/signed_package.h"

#include "app/debug_log.h"
#include "download/package_signature.h"
#include "download/signature_fetch.h"
#include "platform/file_operations.h"

bool AcceptSignedPackage(const DownloadSettings& settings, SignatureTransport transport,
                         const std::string& finalUrl, const std::string& packagePath,
                         std::string_view blake2b, const FetchStop& stop) {
    if (!settings.ChecksSignatures()) return true;
    // Built from the address after redirects, so the signature is looked up beside the package
    // that was actually downloaded.
    const std::string signatureUrl = finalUrl + ".minisig";
    auto refuse = [&](const char* check, const std::string& reason) {
        DEBUG_LOG("package signature check failed: %s: %s (%s)", check, reason.c_str(),
                  signatureUrl.c_str());
        platform::RemoveFile(packagePath);
        return false;
    };

    // The key is decoded before any network use, so a bad key fails without a fetch.
    const auto key = DecodePackagePublicKey(settings.packagePublicKey);
    if (!key) return refuse("key", "the pinned public key does not decode");
#ifdef VANTYX_HAS_SOUP
    const FetchedSignature fetched =
        transport == SignatureTransport::kLibcurl
            ? FetchSignatureWithCurl(signatureUrl, settings, stop.curl)
            : FetchSignatureWithSoup(signatureUrl, settings, stop.soup);
#else
    (void)transport;
    const FetchedSignature fetched = FetchSignatureWithCurl(signatureUrl, settings, stop.curl);
#endif
    if (!fetched.ok) return refuse("fetch", fetched.error);
    std::string error;
    const auto signature = ParsePackageSignature(fetched.body, error);
    if (!signature) return refuse("format", error);
    const SignatureCheck check = VerifyPackageSignature(*key, *signature, packagePath, blake2b);
    if (check != SignatureCheck::kValid) {
        // Any verdict other than the three named checks, which here is an unreadable package, is
        // labelled "package".
        return refuse(check == SignatureCheck::kWrongKey            ? "key id"
                      : check == SignatureCheck::kBadSignature      ? "signature"
                      : check == SignatureCheck::kBadTrustedComment ? "trusted comment"
                                                                    : "package",
                      SignatureCheckText(check));
    }
    DEBUG_LOG("package signature verified (%s form), trusted comment: %s",
              signature->prehashed ? "prehashed" : "legacy", signature->trustedComment.c_str());
    return true;
}
