/*
 * Loads the PEM certificates of a CA file into an in-memory CryptoAPI store, and judges server
 * certificates against them. The constructor decodes each BEGIN/END block and counts those added
 * to the store. Trusts builds a chain with the default engine from the file's certificates plus
 * those the server sent. It accepts the chain only when the top certificate comes from the file
 * and no unmasked error bit is set.
 */
#include "download/ca_file_trust_win32.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_contents.h"

namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The DER bytes of each PEM certificate block of a text.
std::vector<std::vector<BYTE>> CertificateBlocks(const std::string& text) {
    std::vector<std::vector<BYTE>> blocks;
    size_t from = 0;
    for (;;) {
        const size_t begin = text.find(kBegin, from);
        // Text outside the markers is ignored, and a BEGIN without a later END ends the search.
        if (begin == std::string::npos) break;
        const size_t end = text.find(kEnd, begin);
        if (end == std::string::npos) break;
        from = end + kEnd.size();
        // The block includes both marker lines, which CRYPT_STRING_BASE64HEADER expects and
        // strips.
        const std::string_view block(text.data() + begin, from - begin);
        // The first call only asks for the decoded size. A block that does not decode is skipped,
        // and the search goes on after its END.
        DWORD size = 0;
        if (!::CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                    CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr) ||
            size == 0) {
            continue;
        }
        std::vector<BYTE> der(size);
        if (::CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                   CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                                   nullptr)) {
            der.resize(size);
            blocks.push_back(std::move(der));
        }
    }
    return blocks;
}

}  // namespace

CaFileTrust::CaFileTrust(const std::string& path) {
    store_ = ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    const std::optional<std::string> text = platform::ReadFileContents(path);
    // Without a store or a readable file, count_ stays 0, so Loaded is false.
    if (store_ == nullptr || !text) return;
    for (const std::vector<BYTE>& der : CertificateBlocks(*text)) {
        if (::CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(),
                                               static_cast<DWORD>(der.size()),
                                               CERT_STORE_ADD_USE_EXISTING, nullptr)) {
            ++count_;
        }
    }
}

CaFileTrust::~CaFileTrust() {
    if (store_ != nullptr) ::CertCloseStore(store_, 0);
}

bool CaFileTrust::Trusts(PCCERT_CONTEXT certificate) const {
    if (!Loaded() || certificate == nullptr) return false;
    // The chain may take the authorities and whatever the server sent along.
    HCERTSTORE candidates = ::CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (candidates == nullptr) return false;
    ::CertAddStoreToCollection(candidates, store_, 0, 0);
    if (certificate->hCertStore != nullptr) {
        ::CertAddStoreToCollection(candidates, certificate->hCertStore, 0, 0);
    }
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool trusted = false;
    if (::CertGetCertificateChain(nullptr, certificate, nullptr, candidates, &parameters, 0,
                                  nullptr, &chain) &&
        chain->cChain > 0 && chain->rgpChain[0]->cElement > 0) {
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        // The last element of the first simple chain is its top. That is the root, or the highest
        // certificate found when the chain is partial, so a partial chain that stops at a
        // certificate from the file is accepted.
        PCCERT_CONTEXT top = simple->rgpElement[simple->cElement - 1]->pCertContext;
        // The system does not know our authorities, so it calls the chain
        // untrusted or partial; everything else must be in order.
        const DWORD faults =
            chain->TrustStatus.dwErrorStatus &
            ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                                CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                CERT_TRUST_IS_OFFLINE_REVOCATION);
        PCCERT_CONTEXT known = ::CertFindCertificateInStore(store_, X509_ASN_ENCODING, 0,
                                                            CERT_FIND_EXISTING, top, nullptr);
        // Example: a chain ending at a root from the file reports only
        // CERT_TRUST_IS_UNTRUSTED_ROOT, which is masked out, so it is trusted. The same chain with
        // an expired certificate keeps CERT_TRUST_IS_NOT_TIME_VALID and is refused. A chain ending
        // at a system root that is not in the file finds no match and is refused.
        trusted = known != nullptr && faults == 0;
        if (known != nullptr) ::CertFreeCertificateContext(known);
    }
    if (chain != nullptr) ::CertFreeCertificateChain(chain);
    ::CertCloseStore(candidates, 0);
    return trusted;
}
