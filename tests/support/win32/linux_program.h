#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_process.h"

// Linux programs started from a Windows test program under Wine: the test
// download service, minisign, openssl. Wine starts a Linux executable given
// by a Unix path, but hands back no process handle for it, so the program
// runs inside a small shell script that writes its process id and, once it
// has ended, its exit code into files beside it.
namespace testsupport::wine {

// Whether a program named as argv[0] is a Linux program: an absolute Unix
// path ("/usr/bin/python3") or a bare name without ".exe" ("minisign"), which
// is looked for in /usr/bin.
bool IsLinuxProgram(const std::string& program);

// The Unix path Wine maps a Windows path to; empty when it has none.
std::string UnixPath(const std::filesystem::path& path);

// One Linux program, started at construction. Arguments that are absolute
// Windows paths ("C:\...", "Z:/...") reach it as their Unix paths, and so do
// the working folder and the files below. It is killed when the object goes
// away, if it still runs, and in any case after ten minutes, so that a test
// that dies cannot leave a server behind for long.
class LinuxProcess {
public:
    // Standard output and error go to `out` and `err`; standard input comes
    // from `input` (a file), or from nothing when that is empty.
    LinuxProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
                 const std::filesystem::path& out, const std::filesystem::path& err,
                 const std::filesystem::path& input = {});
    ~LinuxProcess();
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    // The exit code (128 + signal for a killed program), or nullopt while it
    // runs.
    std::optional<int> ExitCode();
    // Kills it with SIGKILL and waits (at most 10 s) until it has ended.
    void Kill();
    // Its Unix process id, 0 before it is known.
    int Pid();

private:
    std::filesystem::path folder_;
    std::optional<int> exitCode_;
};

}  // namespace testsupport::wine
