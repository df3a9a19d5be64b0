#pragma once

#include <cstddef>
#include <string>

#include <openssl/evp.h>

#include "download/integrity_check.h"

// The digests of a package taken in one pass over its bytes: always its MD5,
// and its BLAKE2b-512 as well when the package's signature is to be checked.
class PackageDigest {
public:
    PackageDigest();
    ~PackageDigest();
    PackageDigest(const PackageDigest&) = delete;
    PackageDigest& operator=(const PackageDigest&) = delete;

    // Starts over; the BLAKE2b is taken only when asked for.
    void Reset(bool withBlake2b = false);
    void Update(const void* data, size_t size);
    // Hashes the first `size` bytes of a file; false when they cannot be read.
    bool UpdateFromFile(const std::string& path, long long size);
    // The MD5 of everything given since Reset, as 32 lowercase hex digits;
    // the BLAKE2b is kept for Blake2b().
    std::string Finish();
    // The 64 bytes of the BLAKE2b-512 the last Finish() took; empty when it
    // was not asked for.
    const std::string& Blake2b() const { return blake2bResult_; }

private:
    Md5Digest md5_;
    EVP_MD_CTX* blake2b_;
    bool withBlake2b_ = false;
    std::string blake2bResult_;
};

// A whole file's MD5 (hex) and, when asked for, its BLAKE2b-512 (64 bytes),
// from one read of it; both empty when it cannot be read.
struct FileDigests {
    std::string md5;
    std::string blake2b;
};
FileDigests DigestFile(const std::string& path, bool withBlake2b);
