/*
 * Hashes a download's bytes on a worker thread fed through a job queue, with mutex_ guarding the
 * shared state and changed_ signalling each change in either direction. The writer copies bytes
 * into one of kBlocks fixed blocks taken from free_ and queues the block when it is full; the
 * worker hashes it and puts its index back. File jobs are hashed by reading the file, and a
 * followed file is polled while it grows. Begin() must come first, since the other calls do
 * nothing without a worker; Finish() drains the queue, while Abandon() drops it.
 */
#include "download/digest_pipe.h"
#include "platform/file_reader.h"

#include <chrono>
#include <cstring>

DigestPipe::~DigestPipe() {
    Abandon();
}

void DigestPipe::Begin(bool withBlake2b) {
    // The earlier worker is joined before its state is reset. The blocks are allocated once and
    // reused by later Begin() calls.
    Abandon();
    if (blocks_.empty()) {
        for (int i = 0; i < kBlocks; ++i) blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    }
    free_.clear();
    for (int i = 0; i < kBlocks; ++i) free_.push_back(i);
    jobs_.clear();
    closing_ = dropping_ = failed_ = false;
    filling_ = -1;
    filled_ = 0;
    digest_.Reset(withBlake2b);
    blake2b_.clear();
    worker_ = std::thread(&DigestPipe::Work, this);
}

void DigestPipe::AppendFile(const std::string& path, int64_t size, bool follow) {
    if (!Begun()) return;
    // The bytes already copied are queued first, so they are hashed before the file's bytes. A
    // negative size counts as 0.
    QueueFilled();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({-1, static_cast<size_t>(size > 0 ? size : 0), path, follow});
    }
    changed_.notify_all();
}

void DigestPipe::Update(const void* data, size_t size) {
    if (!Begun()) return;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (filling_ < 0) {
            std::unique_lock lock(mutex_);
            // Blocks while all four blocks wait in the queue, until the worker hands one back.
            changed_.wait(lock, [this] { return !free_.empty(); });
            filling_ = free_.back();
            free_.pop_back();
            filled_ = 0;
        }
        // For example, with 1048000 bytes filled and 1000 given, 576 complete the block, which is
        // queued, and the other 424 go into the next free block.
        const size_t take = std::min(size, kBlockSize - filled_);
        std::memcpy(blocks_[filling_].get() + filled_, bytes, take);
        filled_ += take;
        bytes += take;
        size -= take;
        if (filled_ == kBlockSize) QueueFilled();
    }
}

void DigestPipe::QueueFilled() {
    // There is nothing to queue when no block is being filled, for example right after an exact
    // multiple of kBlockSize was written.
    if (filling_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({filling_, filled_, {}});
    }
    filling_ = -1;
    filled_ = 0;
    changed_.notify_all();
}

std::string DigestPipe::Finish() {
    if (!Begun()) return {};
    QueueFilled();
    Stop(true);
    const std::string hex = digest_.Finish();
    // failed_ is read after the worker has joined. A file that could not be read empties both the
    // MD5 and the BLAKE2b-512.
    blake2b_ = failed_ ? std::string() : digest_.Blake2b();
    return failed_ ? std::string() : hex;
}

void DigestPipe::Abandon() {
    if (!Begun()) return;
    Stop(false);
    filling_ = -1;
    filled_ = 0;
}

// Hashes a file's first bytes; a followed file is waited for while it grows.
bool DigestPipe::HashFile(const Job& job) {
    if (!job.follow) return digest_.UpdateFromFile(job.path, static_cast<long long>(job.length));
    platform::ReadOnlyFile file;
    if (!file.Open(job.path)) return false;
    std::vector<char> block(256 * 1024);
    size_t done = 0;
    bool ok = true;
    while (done < job.length) {
        const size_t want = std::min(block.size(), job.length - done);
        // A read of 0 bytes means the bytes are not written yet and the loop waits for them; a
        // negative result is an error.
        const long long got = file.ReadAt(done, block.data(), want);
        if (got > 0) {
            digest_.Update(block.data(), static_cast<size_t>(got));
            done += static_cast<size_t>(got);
            continue;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        // Not written yet: wait a little, unless the digest is dropped.
        std::unique_lock lock(mutex_);
        if (dropping_) {
            ok = false;
            break;
        }
        // Waits up to 2 ms, or less when notified. dropping_ is checked under the lock on each
        // round.
        changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
    return ok;
}

void DigestPipe::Stop(bool drain) {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // With drain, the worker finishes the jobs already queued; without it, the worker returns
        // at its next check and leaves them.
        dropping_ = !drain;
    }
    changed_.notify_all();
    worker_.join();
}

void DigestPipe::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
            // The worker leaves at once when dropping, even with jobs left, and otherwise only
            // when closing with the queue empty, so Finish() hashes everything queued.
            if (dropping_ || jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.block >= 0) {
            digest_.Update(blocks_[job.block].get(), job.length);
        } else if (!HashFile(job)) {
            std::lock_guard lock(mutex_);
            failed_ = true;
        }
        if (job.block >= 0) {
            std::lock_guard lock(mutex_);
            // The index goes back only after hashing, so Update cannot overwrite a block the
            // worker is still reading.
            free_.push_back(job.block);
        }
        changed_.notify_all();
    }
}
