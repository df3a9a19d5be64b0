/*
 * Runs a program beside the test on Windows, with its output and error written to files in a new
 * folder for Out and Err to read. Linux programs are handed to wine::LinuxProcess. Windows
 * programs are started with inheritable handles to NUL and the two files, and tracked by process
 * handle. exitCode_ stays negative until Wait or HasEnded records an exit, and the destructor
 * kills and waits for a program that still has none.
 */
#include <windows.h>

#include "support/background_process.h"
#include "support/test_folder.h"
#include "support/win32/linux_program.h"
#include "support/win32/windows_program.h"

namespace testsupport {

// A Windows program by its process handle, or a Linux one through Wine.
struct BackgroundProcess::Native {
    HANDLE process = nullptr;
    DWORD id = 0;
    std::unique_ptr<wine::LinuxProcess> linux;

    ~Native() {
        if (process != nullptr) ::CloseHandle(process);
    }
};

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const ProcessOptions& options)
    : native_(std::make_unique<Native>()) {
    const std::filesystem::path folder = NewFolder("background");
    outPath_ = folder / "stdout";
    errPath_ = folder / "stderr";
    if (wine::IsLinuxProgram(argv.at(0))) {
        native_->linux = std::make_unique<wine::LinuxProcess>(argv, options, outPath_, errPath_);
        return;
    }
    // Our copies of the three handles are closed whether or not the start succeeds, and the catch
    // rethrows only after closing them.
    const HANDLE input = win32::CreateInheritableFile(L"NUL", false);
    const HANDLE output = win32::CreateInheritableFile(outPath_.wstring(), true);
    const HANDLE error = win32::CreateInheritableFile(errPath_.wstring(), true);
    try {
        native_->process = win32::StartWindowsProgram(argv, options, input, output, error);
        native_->id = ::GetProcessId(native_->process);
    } catch (...) {
        ::CloseHandle(input);
        ::CloseHandle(output);
        ::CloseHandle(error);
        throw;
    }
    ::CloseHandle(input);
    ::CloseHandle(output);
    ::CloseHandle(error);
}

BackgroundProcess::~BackgroundProcess() {
    // Kills and waits only while no exit code has been recorded.
    if (exitCode_ < 0) {
        Kill();
        Wait();
    }
}

int BackgroundProcess::Pid() const {
    return native_->linux ? native_->linux->Pid() : static_cast<int>(native_->id);
}

void BackgroundProcess::Kill() {
    if (exitCode_ >= 0) return;
    if (native_->linux) {
        native_->linux->Kill();
    } else if (native_->process != nullptr) {
        win32::KillProcess(native_->process);
    }
}

int BackgroundProcess::Wait(std::chrono::seconds timeout) {
    if (exitCode_ >= 0) return exitCode_;
    if (native_->linux) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Polls every 20 ms until the exit file appears or the timeout passes. The Kill after the
        // loop does nothing once the program has ended.
        while (!native_->linux->ExitCode() && std::chrono::steady_clock::now() < deadline) {
            ::Sleep(20);
        }
        native_->linux->Kill();
        // A program that still has not ended after the kill stores -1, so a later Wait or the
        // destructor tries again.
        exitCode_ = native_->linux->ExitCode().value_or(-1);
        return exitCode_;
    }
    if (native_->process == nullptr) return exitCode_;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
    // When the wait times out, the program is killed before its exit code is read.
    if (::WaitForSingleObject(native_->process, static_cast<DWORD>(milliseconds.count())) !=
        WAIT_OBJECT_0) {
        win32::KillProcess(native_->process);
    }
    exitCode_ = win32::ExitCodeOf(native_->process);
    return exitCode_;
}

std::string BackgroundProcess::Out() const {
    return win32::WithLineFeeds(ReadFile(outPath_));
}
std::string BackgroundProcess::Err() const {
    return win32::WithLineFeeds(ReadFile(errPath_));
}

bool BackgroundProcess::HasEnded() {
    if (exitCode_ >= 0) return true;
    if (native_->linux) {
        if (const auto code = native_->linux->ExitCode()) exitCode_ = *code;
        return exitCode_ >= 0;
    }
    // With no process handle, the program counts as ended.
    if (native_->process == nullptr) return true;
    if (::WaitForSingleObject(native_->process, 0) != WAIT_OBJECT_0) return false;
    exitCode_ = win32::ExitCodeOf(native_->process);
    return true;
}

}  // namespace testsupport
