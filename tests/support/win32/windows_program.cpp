#include "support/win32/windows_program.h"

#include <stdexcept>

#include "platform/win32/wide_text.h"

namespace testsupport::win32 {
namespace {

using platform::win32::Widen;

constexpr int kStartAttempts = 3;

// Quotes one argument so that the C runtime's splitting gives it back unchanged.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring CommandLine(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const auto& argument : argv) {
        if (!line.empty()) line += L' ';
        AppendQuoted(line, Widen(argument));
    }
    return line;
}

// NAME=VALUE texts, each ended by a zero, and one zero more.
std::wstring EnvironmentBlock(const ProcessOptions& options) {
    std::wstring block;
    for (const auto& entry : ChildEnvironment(options)) block += Widen(entry) + L'\0';
    return block + L'\0';
}

}  // namespace

HANDLE StartWindowsProgram(const std::vector<std::string>& argv, const ProcessOptions& options,
                           HANDLE input, HANDLE output, HANDLE error) {
    HANDLE handles[] = {input, output, error};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBuffer(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    ::InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    // The same handle may stand for more than one of the three; list it once.
    DWORD count = 1;
    if (output != input) handles[count++] = output;
    if (error != input && error != output) handles[count++] = error;
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                count * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = attributes;
    std::wstring commandLine = CommandLine(argv);
    std::wstring environment = EnvironmentBlock(options);
    const std::wstring program = Widen(argv.at(0));
    const std::wstring folder = Widen(options.workingDirectory);
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    DWORD reason = ERROR_SUCCESS;
    // Wine now and then loses a process it was starting when many start at
    // once, and reports an internal error; the start is tried again then.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0) ::Sleep(100);
        started = ::CreateProcessW(
            program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
            environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo,
            &process);
        reason = ::GetLastError();
        if (started || reason != ERROR_INTERNAL_ERROR) break;
    }
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
        throw std::runtime_error("cannot start " + argv[0] + ": " +
                                 platform::win32::ErrorText(reason));
    }
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

HANDLE CreateInheritableFile(const std::wstring& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int ExitCodeOf(HANDLE process) {
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

std::string WithLineFeeds(std::string text) {
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    return text;
}

void KillProcess(HANDLE process) {
    ::TerminateProcess(process, 128 + 9);
    ::WaitForSingleObject(process, 10000);
}

}  // namespace testsupport::win32
