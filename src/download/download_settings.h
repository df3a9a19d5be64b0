#pragma once

#include <string>

// The parts of the configuration a download depends on, so that callers and
// tests can steer them; FromConfig() takes them from the process's
// configuration.
struct DownloadSettings {
    // Skip certificate checks; only a distributor's explicit "InsecureTls=true".
    bool insecureTls = false;
    // Whether the segmented downloader may probe the final URL at all.
    bool getRealUrl = true;
    // Extra certificate authorities to trust, a PEM file; empty for the system's.
    std::string caFile;
    // How long a request may wait for the server without progress, in
    // seconds: a probe must be answered within this time, a body that moves
    // less than one byte per second for this long fails. The environment
    // variable TARVO_STALL_SECONDS (a positive number, fractions allowed)
    // shortens it for tests.
    double stallSeconds = kDefaultStallSeconds;

    static constexpr double kDefaultStallSeconds = 60.0;

    // The stall limit in whole seconds, at least 1 (libcurl's low-speed time).
    long StallWholeSeconds() const;
    // The stall limit in milliseconds, at least 1.
    long StallMilliseconds() const;
    // The package signer's minisign public key (the second line of its ".pub"
    // file); empty when packages are taken without a signature.
    std::string packagePublicKey;

    bool ChecksSignatures() const { return !packagePublicKey.empty(); }

    static DownloadSettings FromConfig();
};
