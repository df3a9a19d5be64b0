/*
 * Estimates download speed from the size of the package's files on disk, measured at most every
 * 500 ms.
 */
#include "unattended/download_speed.h"

#include "platform/file_system.h"

namespace {
constexpr uint32_t kSampleIntervalMs = 500;
}  // namespace

uint64_t DownloadSpeed::BytesOnDisk(const std::string& packagePath) {
    uint64_t total = 0;
    for (const char* suffix : {"", ".part", "_0", "_1"}) {
        const long long size = platform::FileSize(packagePath + suffix);
        // A file that is missing or empty adds nothing.
        if (size > 0) total += static_cast<uint64_t>(size);
    }
    return total;
}

double DownloadSpeed::Sample(uint32_t nowMs) {
    if (sampled_ && nowMs - lastMs_ < kSampleIntervalMs) return speed_;
    const uint64_t bytes = BytesOnDisk(packagePath_);
    if (sampled_) {
        // A restarted download starts again from fewer bytes.
        const uint64_t gained = bytes >= lastBytes_ ? bytes - lastBytes_ : 0;
        // The tick difference is unsigned, so it stays right across a counter wrap. For example,
        // 1,048,576 bytes gained in 512 ms gives 2,048,000 B/s.
        speed_ = static_cast<double>(gained) * 1000.0 / (nowMs - lastMs_);
    }
    sampled_ = true;
    lastMs_ = nowMs;
    lastBytes_ = bytes;
    return speed_;
}
