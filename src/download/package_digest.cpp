#include "download/package_digest.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

PackageDigest::PackageDigest() : blake2b_(EVP_MD_CTX_new()) {}

PackageDigest::~PackageDigest() {
    EVP_MD_CTX_free(blake2b_);
}

void PackageDigest::Reset(bool withBlake2b) {
    md5_.Reset();
    withBlake2b_ = withBlake2b;
    if (withBlake2b_) EVP_DigestInit_ex(blake2b_, EVP_blake2b512(), nullptr);
    blake2bResult_.clear();
}

void PackageDigest::Update(const void* data, size_t size) {
    if (size == 0) return;
    md5_.Update(data, size);
    if (withBlake2b_) EVP_DigestUpdate(blake2b_, data, size);
}

bool PackageDigest::UpdateFromFile(const std::string& path, long long size) {
    if (size <= 0) return true;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char block[64 * 1024];
    long long left = size;
    while (left > 0) {
        const size_t want = left < static_cast<long long>(sizeof block) ? left : sizeof block;
        const size_t got = std::fread(block, 1, want, file.get());
        if (got == 0) return false;
        Update(block, got);
        left -= static_cast<long long>(got);
    }
    return true;
}

std::string PackageDigest::Finish() {
    blake2bResult_.clear();
    if (withBlake2b_) {
        unsigned char bytes[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(blake2b_, bytes, &length) == 1) {
            blake2bResult_.assign(reinterpret_cast<const char*>(bytes), length);
        }
        EVP_DigestInit_ex(blake2b_, EVP_blake2b512(), nullptr);
    }
    return md5_.Finish();
}

FileDigests DigestFile(const std::string& path, bool withBlake2b) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    PackageDigest digest;
    digest.Reset(withBlake2b);
    char block[64 * 1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) digest.Update(block, got);
    if (std::ferror(file.get())) return {};
    FileDigests digests;
    digests.md5 = digest.Finish();
    digests.blake2b = digest.Blake2b();
    return digests;
}
