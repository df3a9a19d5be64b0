/*
 * Checks a downloaded package and chooses the run's final event. It reads the expected MD5 from
 * the URL's folder name and hashes the file in 64 KiB blocks through an OpenSSL EVP context.
 * FinishVerifiedRun compares the digests and calls an optional signature check. RefusePackage
 * turns the first refusal into a retry and any later one into a failure, using the caller's
 * restartUsed flag as the single allowed restart.
 */
#include "download/integrity_check.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "download/signed_package.h"
#include "platform/file_operations.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

std::string GetUrlMd5(std::string_view url) {
    const size_t lastSlash = url.rfind('/');
    if (url.empty() || lastSlash == std::string_view::npos) return {};
    const std::string_view folderPath = url.substr(0, lastSlash);
    const size_t folderSlash = folderPath.rfind('/');
    if (folderSlash == std::string_view::npos) return {};
    // Returns the second-to-last path segment, so .../abc123/pkg.zip yields abc123; a URL with
    // fewer than two slashes yields empty.
    return std::string(folderPath.substr(folderSlash + 1));
}

bool ReadFileBlocks(const std::string& path, long long size,
                    const std::function<void(const char* data, size_t size)>& take) {
    // A negative size reads to end of file; zero reads nothing and succeeds without opening the
    // file.
    if (size == 0) return true;
    File file(platform::OpenFile(path, "rb"));
    if (!file) return false;
    char block[64 * 1024];
    long long left = size;
    while (size < 0 || left > 0) {
        const size_t want =
            size >= 0 && left < static_cast<long long>(sizeof block) ? left : sizeof block;
        const size_t got = std::fread(block, 1, want, file.get());
        // With a known size, an early end of file counts as failure; with a negative size, end of
        // file succeeds unless a read error occurred.
        if (got == 0) return size < 0 && !std::ferror(file.get());
        take(block, got);
        left -= static_cast<long long>(got);
    }
    return true;
}

std::string GetFileMd5(const std::string& path) {
    Md5Digest digest;
    if (!ReadFileBlocks(path, -1, [&](const char* data, size_t size) { digest.Update(data, size); })) {
        return {};
    }
    return digest.Finish();
}

bool SameDigest(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new()) {
    Reset();
}

Md5Digest::~Md5Digest() {
    EVP_MD_CTX_free(context_);
}

void Md5Digest::Reset() {
    EVP_DigestInit_ex(context_, EVP_md5(), nullptr);
}

void Md5Digest::Update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(context_, data, size);
}

bool Md5Digest::UpdateFromFile(const std::string& path, long long size) {
    // A size of zero or less hashes nothing, so -1 does not mean the whole file here as it does in
    // ReadFileBlocks.
    if (size <= 0) return true;
    return ReadFileBlocks(path, size, [this](const char* data, size_t n) { Update(data, n); });
}

std::string Md5Digest::Finish() {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, bytes, &length);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0xf]);
    }
    // Resets the context so the same object can hash another input right away.
    Reset();
    return text;
}

void RefusePackage(std::string_view message, std::string why, bool& restartUsed,
                   std::string_view source, SharedText& reason, const EventCallback& send) {
    send(DL_CODE_MESSAGE, 0.0, message);
    // The reason is set before the fail event is sent, so the event's receiver can already read
    // it.
    if (restartUsed) {
        reason.Set(std::move(why));
        send(DL_CODE_FAIL, 0.0, source);
    } else {
        restartUsed = true;
        send(DL_CODE_RETRY, 0.0, source);
    }
}

void FinishVerifiedRun(const std::string& expectedMd5, const std::string& actualMd5,
                       bool& restartUsed, std::string_view source, SharedText& reason,
                       const EventCallback& send, const std::function<bool()>& signatureAccepted) {
    // An expected digest that is not 32 characters long only produces a message, and the run goes
    // on to the signature check instead of being refused.
    if (expectedMd5.size() != 32) {
        send(DL_CODE_MESSAGE, 0.0, "curl获取url-md5失败");
    } else if (actualMd5.size() == 32 && !SameDigest(actualMd5, expectedMd5)) {
        RefusePackage("curl文件md5校验失败", DigestMismatchText(expectedMd5, actualMd5),
                      restartUsed, source, reason, send);
        return;
    }
    if (signatureAccepted && !signatureAccepted()) {
        RefusePackage(kSignatureRefusedMessage, kSignatureRefusedReason, restartUsed, source,
                      reason, send);
        return;
    }
    send(DL_CODE_SUCCESS, 0.0, source);
}
