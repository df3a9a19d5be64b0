/*
 * Windows forms of RunProcess and ChildEnvironment. Standard input comes from a file holding
 * options.input, and output and error go to files in a new folder rather than to pipes. Linux
 * programs take the same file route through wine::LinuxProcess. The environment is merged with
 * names compared without regard to case, then sorted the same way.
 */
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "platform/win32/wide_text.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/win32/linux_program.h"
#include "support/win32/windows_program.h"

namespace testsupport {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    // Names of different lengths never match. Characters are compared after toupper, so "Path"
    // equals "PATH".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// A Linux program under Wine, run to its end.
ProcessResult RunLinuxProgram(const std::vector<std::string>& argv, const ProcessOptions& options,
                              const std::filesystem::path& folder) {
    const std::filesystem::path input = folder / "stdin";
    WriteFile(input, options.input);
    wine::LinuxProcess process(argv, options, folder / "stdout", folder / "stderr", input);
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    // Polls every 10 ms until the exit file appears or options.timeout passes. The Kill after the
    // loop does nothing for a program that has ended.
    while (!process.ExitCode() && std::chrono::steady_clock::now() < deadline) {
        ::Sleep(10);
    }
    process.Kill();
    // A program still running after the kill reports -1.
    return {process.ExitCode().value_or(-1), ReadFile(folder / "stdout"),
            ReadFile(folder / "stderr")};
}

}  // namespace

std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    // Names without regard to case, as Windows has them; the hidden
    // per-drive entries ("=C:=C:\...") are kept as they are.
    std::vector<std::pair<std::string, std::string>> variables;
    if (wchar_t* block = ::GetEnvironmentStringsW(); block != nullptr) {
        // The block is a run of NUL-terminated entries, ended by an empty one.
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::string text = platform::win32::Narrow(entry);
            // Searching from index 1 keeps a leading '=' as part of the name, so "=C:=C:\x" splits
            // at its second '='.
            const size_t eq = text.find('=', 1);
            if (eq != std::string::npos)
                variables.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        }
        ::FreeEnvironmentStringsW(block);
    }
    auto drop = [&](const std::string& name) {
        std::erase_if(variables,
                      [&](const auto& variable) { return SameName(variable.first, name); });
    };
    for (const auto& name : options.unset) drop(name);
    for (const auto& [name, value] : options.environment) {
        // Dropping first leaves one entry per name even when the new name differs in case from the
        // inherited one. Unset names are handled before added ones, so a name in both lists ends
        // up set.
        drop(name);
        variables.emplace_back(name, value);
    }
    // The block must be sorted by name, without regard to case.
    std::sort(variables.begin(), variables.end(), [](const auto& a, const auto& b) {
        return _stricmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    // The output goes to files: nothing the program leaves behind can keep
    // a pipe open and hold us up.
    const std::filesystem::path folder = NewFolder("process");
    if (wine::IsLinuxProgram(argv.at(0))) return RunLinuxProgram(argv, options, folder);

    WriteFile(folder / "stdin", options.input);
    const HANDLE input = win32::CreateInheritableFile((folder / "stdin").wstring(), false);
    const HANDLE output = win32::CreateInheritableFile((folder / "stdout").wstring(), true);
    const HANDLE error = win32::CreateInheritableFile((folder / "stderr").wstring(), true);
    ProcessResult result;
    try {
        const HANDLE process = win32::StartWindowsProgram(argv, options, input, output, error);
        const auto milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(options.timeout).count();
        // When the wait times out, the program is killed before its exit code is read.
        if (::WaitForSingleObject(process, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
            win32::KillProcess(process);
        }
        result.exitCode = win32::ExitCodeOf(process);
        ::CloseHandle(process);
    } catch (const std::exception& failure) {
        // A failure to start reports 127, as a failed exec does on POSIX, with the exception text
        // placed ahead of any captured error output.
        result.exitCode = 127;
        result.err = failure.what();
    }
    ::CloseHandle(input);
    ::CloseHandle(output);
    ::CloseHandle(error);
    // The files are read only after our handles to them are closed.
    result.out = win32::WithLineFeeds(ReadFile(folder / "stdout"));
    result.err += win32::WithLineFeeds(ReadFile(folder / "stderr"));
    return result;
}

}  // namespace testsupport
