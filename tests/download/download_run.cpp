/*
 * Runs the vantyx-download tool as a child process with the type, any extra options, the URL and
 * the output path, with its debug log sent to a new file. Its stdout is then split into progress
 * values from 1002 lines and all other lines as events, in order. CountLines and FileNames are
 * small text and folder helpers the tests apply to those results.
 */
#include "download/download_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "support/run_process.h"
#include "support/test_folder.h"

DownloadRun RunDownload(int type, const std::string& url, const std::filesystem::path& output,
                        std::vector<std::string> extraOptions,
                        std::map<std::string, std::string> environment) {
    // The atomic counter gives each call its own folder even when threads call at once; the third
    // call uses "run3".
    static std::atomic<int> runs{0};  // tests may run downloads side by side
    const auto logFile = testsupport::NewFolder("run" + std::to_string(++runs)) / "debug.log";
    // The URL and output path come last, after any extra options.
    std::vector<std::string> argv = {VANTYX_DOWNLOAD_TOOL, "--type", std::to_string(type)};
    argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
    argv.push_back(url);
    argv.push_back(output.string());
    // environment is a copy, so adding the log path leaves the caller's map untouched.
    environment["TARVO_DEBUG_OUTPUT"] = logFile.string();
    const auto result = testsupport::RunProcess(argv, testsupport::WithEnvironment(environment));

    DownloadRun run;
    run.exitCode = result.exitCode;
    run.err = result.err;
    // Under the sanitizer builds the tool is instrumented too; a failure
    // run's exit code would hide a report, so look for one.
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        // A sanitizer report only adds a failure; the run is still returned with its results.
        if (result.err.find(report) != std::string::npos) ADD_FAILURE() << result.err;
    }
    // Read after the process has ended, so the log is complete.
    run.debugLog = testsupport::ReadFile(logFile);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // "1002 " is five characters, so "1002 42.5" gives 42.5; std::stod throws on a line with
        // no number there.
        if (line.starts_with("1002 ")) {
            run.progress.push_back(std::stod(line.substr(5)));
        } else {
            run.events.push_back(line);
        }
    }
    return run;
}

// Counts lines, not hits: a line holding needle twice counts once.
int CountLines(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(needle) != std::string::npos) ++count;
    }
    return count;
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // Not recursive; subfolders are listed by name like files, and a missing folder throws.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator gives no order.
    std::sort(names.begin(), names.end());
    return names;
}
