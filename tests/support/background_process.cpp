/*
 * Provides polling waits for tests. One watches a background program's captured standard output;
 * the others wait for any condition, or for a file to fill. Each checks every 20 ms until a
 * deadline on the steady clock.
 */
#include "support/background_process.h"

#include <thread>

#include "support/test_folder.h"

namespace testsupport {

bool BackgroundProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Out().find(text) != std::string::npos) return true;
        // Once the program has ended, the output is read one last time, since the text may have
        // been printed between the first read and the end check.
        if (HasEnded()) return Out().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so a condition that is already true returns
    // true even with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            std::error_code ignored;
            // file_size with an error code returns the largest uintmax_t on failure, which is
            // above 0, so a missing file passes the size test and is ruled out only by the error
            // check.
            return std::filesystem::file_size(path, ignored) > 0 && !ignored;
        },
        timeout);
}

}  // namespace testsupport
