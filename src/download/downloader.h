#pragma once

#include <cstdint>
#include <string>

// What every downloader offers: Start() begins a run on a thread of the
// downloader and returns at once; everything else comes back through the
// EventCallback the downloader was built with. Downloaders live until the
// process ends, so they are never deleted through this interface.
class CDownloader {
public:
    virtual void Start() = 0;

    // Ends the run in flight, if any: the attempt stops promptly (well under a
    // second on a live transfer, also when the server stalls), the run's threads
    // are joined, the package file and every temporary or part file of that run
    // are removed, and no event is sent once Stop() has returned. Safe to call
    // from any thread other than the downloader's own (not from inside its
    // EventCallback), concurrently from several threads, and when nothing runs.
    // A restart that a stopped run asks for from inside its events is ignored;
    // a later Start() begins a fresh run.
    virtual void Stop() = 0;

    // Why the last run failed for good (1004), in words a person can act on
    // ("connection refused by 127.0.0.1:9", "HTTP 404 Not Found from URL");
    // empty before a run has failed. Set before the event is sent, so that
    // its receiver may ask from any thread.
    virtual std::string FailureReason() const = 0;

    // The package's length as the server announced it, in bytes; 0 while
    // the current run has not learnt it.
    virtual uint64_t ExpectedBytes() const = 0;

protected:
    CDownloader() = default;
    ~CDownloader() = default;
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;
};
