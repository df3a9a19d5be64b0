/*
 * Runs Linux programs from a Windows test under Wine, which hands back no process handle. Each
 * program gets its own folder and a generated sh script that runs it in the background, writes its
 * pid and later its exit code to the files pid and exit, and kills it after ten minutes. UnixPath
 * maps Windows paths through Wine's wine_get_unix_file_name export. The LinuxProcess methods poll
 * those two files.
 */
#include "support/win32/linux_program.h"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/win32/wide_text.h"
#include "support/test_folder.h"

namespace testsupport::wine {
namespace {

// Wine's own export: the Unix name of a DOS path, on the process heap.
using UnixFileName = char*(CDECL*)(const wchar_t*);

// Only a letter, a colon and a slash count, as in "C:\x" or "z:/y". Relative paths pass through
// UnixArgument unchanged.
bool IsWindowsAbsolutePath(const std::string& text) {
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
           text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

// Text in single quotes for sh.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string UnixArgument(const std::string& argument) {
    return IsWindowsAbsolutePath(argument) ? UnixPath(argument) : argument;
}

// Starts a Linux program through Wine, with nothing of ours inherited.
void StartThroughWine(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    // FALSE for handle inheritance keeps our handles out of the child. The command line is copied
    // because CreateProcessW may write into it.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start a Linux program through Wine: " +
                                 platform::win32::ErrorText(::GetLastError()));
    }
    // Wine gives no handles for a Linux process; close whatever it gave.
    if (process.hThread != nullptr) ::CloseHandle(process.hThread);
    if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
}

std::optional<int> ReadNumber(const std::filesystem::path& path) {
    std::ifstream in(path);
    int number = 0;
    // A missing or empty file, or one that does not start with a number, gives nullopt.
    if (in >> number) return number;
    return std::nullopt;
}

}  // namespace

bool IsLinuxProgram(const std::string& program) {
    // Anything that does not start with / but contains a backslash, slash or colon is a Windows
    // path. A bare name counts as Linux unless it ends in .exe, compared without regard to case.
    if (program.starts_with("/")) return true;
    if (program.find_first_of("\\/:") != std::string::npos) return false;
    return !(program.size() > 4 && _stricmp(program.c_str() + program.size() - 4, ".exe") == 0);
}

std::string UnixPath(const std::filesystem::path& path) {
    // The export is looked up once. Where it is absent, every result is empty.
    static const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return {};
    char* unix = convert(std::filesystem::absolute(path).wstring().c_str());
    if (unix == nullptr) return {};
    std::string text(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return text;
}

LinuxProcess::LinuxProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
                           const std::filesystem::path& out, const std::filesystem::path& err,
                           const std::filesystem::path& input)
    : folder_(NewFolder("linux-program")) {
    std::string program = argv.at(0);
    // Bare names are looked for only in /usr/bin, not along PATH.
    if (!program.starts_with("/")) program = "/usr/bin/" + program;
    std::string command = ShellQuoted(program);
    for (size_t i = 1; i < argv.size(); ++i) command += " " + ShellQuoted(UnixArgument(argv[i]));

    // The program runs in the background of the script, so that the script
    // can note its id at once and its exit code at its end.
    std::string script = "exec </dev/null >/dev/null 2>&1\n";
    // Names go into the script unquoted. Values are quoted, and absolute Windows paths among them
    // become Unix paths.
    for (const auto& name : options.unset) script += "unset " + name + "\n";
    for (const auto& [name, value] : options.environment) {
        script += "export " + name + "=" + ShellQuoted(UnixArgument(value)) + "\n";
    }
    if (!options.workingDirectory.empty()) {
        script += "cd " + ShellQuoted(UnixArgument(options.workingDirectory)) + " || exit\n";
    }
    const std::string stdinFile = input.empty() ? "/dev/null" : UnixPath(input);
    script += command + " <" + ShellQuoted(stdinFile) + " >" + ShellQuoted(UnixPath(out)) + " 2>" +
              ShellQuoted(UnixPath(err)) + " &\n";
    script += "child=$!\n";
    // Writing to a .part file and then renaming it makes pid and exit appear only when complete,
    // so ReadNumber never reads half a number.
    script += "echo $child >pid.part && mv pid.part pid\n";
    // Should the test die without ending it, the program ends after ten minutes.
    script +=
        "(trap 'kill $sleeper; exit' TERM; sleep 600 & sleeper=$!; wait $sleeper; "
        "kill -KILL $child) &\n";
    // The watchdog sleeps in a background job so that its TERM trap runs at once. The kill
    // $watchdog below ends it together with its sleep.
    script += "watchdog=$!\n";
    script += "wait $child\n";
    script += "echo $? >exit.part && mv exit.part exit\n";
    script += "kill $watchdog\n";
    WriteFile(folder_ / "run.sh", script);

    const std::string folder = UnixPath(folder_);
    // The script runs with the folder as its working directory, so pid, exit and run.sh are all
    // relative to folder_.
    StartThroughWine(L"Z:\\bin\\sh -c " + platform::win32::Widen("\"cd " + ShellQuoted(folder) +
                                                                 " && exec sh run.sh\""));
    // The id is there as soon as the script has started the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An exit file also ends the wait, so a program that ends at once is not reported as not
    // started.
    while (Pid() == 0 && !ExitCode()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("a Linux program did not start: " + program);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LinuxProcess::~LinuxProcess() {
    Kill();
}

std::optional<int> LinuxProcess::ExitCode() {
    // Once read, the code is kept and the file is not read again.
    if (!exitCode_) exitCode_ = ReadNumber(folder_ / "exit");
    return exitCode_;
}

int LinuxProcess::Pid() {
    return ReadNumber(folder_ / "pid").value_or(0);
}

void LinuxProcess::Kill() {
    if (ExitCode()) return;
    const int pid = Pid();
    if (pid <= 0) return;
    // The kill is itself a Linux program started through Wine. Waiting for the exit file then
    // takes at most 10 s.
    StartThroughWine(L"Z:\\bin\\kill -KILL " + std::to_wstring(pid));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ExitCode() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace testsupport::wine
