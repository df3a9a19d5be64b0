/*
 * Computes an MD5 and, when asked, a BLAKE2b-512 over the same bytes in one pass. Reset chooses
 * whether BLAKE2b runs, Update feeds both, and Finish returns the MD5 hex while keeping the raw
 * BLAKE2b bytes for Blake2b. DigestFile does all of this for one whole file.
 */
#include "download/package_digest.h"

PackageDigest::PackageDigest() : blake2b_(EVP_MD_CTX_new()) {}

PackageDigest::~PackageDigest() {
    EVP_MD_CTX_free(blake2b_);
}

void PackageDigest::Reset(bool withBlake2b) {
    md5_.Reset();
    withBlake2b_ = withBlake2b;
    // The BLAKE2b context is started only when it is asked for.
    if (withBlake2b_) EVP_DigestInit_ex(blake2b_, EVP_blake2b512(), nullptr);
    blake2bResult_.clear();
}

void PackageDigest::Update(const void* data, size_t size) {
    if (size == 0) return;
    md5_.Update(data, size);
    if (withBlake2b_) EVP_DigestUpdate(blake2b_, data, size);
}

bool PackageDigest::UpdateFromFile(const std::string& path, long long size) {
    // Nothing to read counts as success.
    if (size <= 0) return true;
    return ReadFileBlocks(path, size, [this](const char* data, size_t n) { Update(data, n); });
}

std::string PackageDigest::Finish() {
    blake2bResult_.clear();
    if (withBlake2b_) {
        unsigned char bytes[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Keeps raw bytes, not hex; the result stays empty when finishing fails.
        if (EVP_DigestFinal_ex(blake2b_, bytes, &length) == 1) {
            blake2bResult_.assign(reinterpret_cast<const char*>(bytes), length);
        }
        // Restarted so the object can hash again after Finish.
        EVP_DigestInit_ex(blake2b_, EVP_blake2b512(), nullptr);
    }
    return md5_.Finish();
}

FileDigests DigestFile(const std::string& path, bool withBlake2b) {
    PackageDigest digest;
    digest.Reset(withBlake2b);
    // A size of -1 reads the whole file; a read failure gives empty digests.
    if (!ReadFileBlocks(path, -1, [&](const char* data, size_t size) { digest.Update(data, size); })) {
        return {};
    }
    FileDigests digests;
    digests.md5 = digest.Finish();
    digests.blake2b = digest.Blake2b();
    return digests;
}
