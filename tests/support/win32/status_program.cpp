// status-program: a stand-in for the setup package and the old uninstaller,
// the Windows counterpart of support/posix/status_program.sh, which documents
// the steps. Its steps come from the data after the program's own image (a
// step package is this program's bytes with its steps appended, ended by a
// zero byte or the file's end; the loader ignores what follows the image),
// else from FIXTURE_STEPS. Like the script it writes its arguments to
// $FIXTURE_ARGS and its process id to $FIXTURE_PIDS. Its arguments are split
// as the C runtime splits them, except that the last "/D=" or "_?=" switch
// takes the rest of the command line as it stands, as a setup program reads it.
// "kill SIGNAL" has no Windows meaning: the program ends itself at once with
// the exit code 128 + the signal's number.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::wstring Wide(std::string_view text) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, nullptr, nullptr);
    return text;
}

std::string Variable(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return Utf8(value);
}

std::wstring OwnPath() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::string ReadWholeFile(const std::wstring& path) {
    // Whoever else has the file open (the loader, a copy on its way) is let be.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes, bool append) {
    const HANDLE file = ::CreateFileW(
        path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    return ::CloseHandle(file) && ok;
}

template <typename T>
T Field(const std::string& bytes, size_t at) {
    T value{};
    if (at + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// Where the program's image ends in its file: after the last section (and
// the symbol table, where the linker left one).
size_t ImageEnd(const std::string& bytes) {
    const auto header = Field<uint32_t>(bytes, 0x3C);
    const size_t file = header + 4;
    const auto sections = Field<uint16_t>(bytes, file + 2);
    const auto symbols = Field<uint32_t>(bytes, file + 8);
    const auto symbolCount = Field<uint32_t>(bytes, file + 12);
    const auto optionalSize = Field<uint16_t>(bytes, file + 16);
    size_t end = 0;
    const size_t table = file + 20 + optionalSize;
    for (size_t i = 0; i < sections; ++i) {
        const size_t section = table + i * 40;
        const size_t sectionEnd =
            size_t{Field<uint32_t>(bytes, section + 20)} + Field<uint32_t>(bytes, section + 16);
        if (sectionEnd > end) end = sectionEnd;
    }
    if (symbols != 0) {
        const size_t strings = size_t{symbols} + size_t{symbolCount} * 18;
        end = std::max(end, strings + Field<uint32_t>(bytes, strings));
    }
    return std::min(end, bytes.size());
}

// The arguments after the program's own name, and that name.
struct Arguments {
    std::string program;
    std::vector<std::string> rest;
};

Arguments SplitCommandLine(const std::string& line) {
    // Where each argument starts, and whether it starts outside quotes.
    std::vector<std::string> arguments;
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        starts.push_back(i);
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    argument += line[i++];
                }
            }
        }
        arguments.push_back(argument);
    }
    Arguments result;
    if (arguments.empty()) return result;
    result.program = arguments.front();
    // The last folder switch (not the program) takes the rest as written.
    size_t last = arguments.size();
    for (size_t n = 1; n < arguments.size(); ++n) {
        const std::string_view raw = std::string_view(line).substr(starts[n]);
        if (raw.starts_with("/D=") || raw.starts_with("_?=")) last = n;
    }
    for (size_t n = 1; n < arguments.size() && n < last; ++n) result.rest.push_back(arguments[n]);
    if (last < arguments.size()) result.rest.push_back(line.substr(starts[last]));
    return result;
}

// printf's reading of a format without conversions: "\n", "\t", "\\", "\NNN"
// (octal) and "%%".
std::string Unescape(std::string_view format) {
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (c == '\\' && i + 1 < format.size()) {
            const char next = format[++i];
            if (next >= '0' && next <= '7') {
                int value = 0;
                for (int digits = 0;
                     digits < 3 && i < format.size() && format[i] >= '0' && format[i] <= '7';
                     ++digits, ++i) {
                    value = value * 8 + (format[i] - '0');
                }
                --i;
                text += static_cast<char>(value);
            } else {
                text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
            }
        } else {
            text += c;
        }
    }
    return text;
}

void Write(DWORD which, std::string_view bytes) {
    const HANDLE handle = ::GetStdHandle(which);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

// Writes `count` bytes of a repeated pattern.
void Flood(DWORD which, std::string_view pattern, long long count) {
    std::string block;
    while (block.size() < 65536) block += pattern;
    for (long long left = count; left > 0;) {
        const size_t bytes = static_cast<size_t>(std::min<long long>(left, 65536));
        Write(which, std::string_view(block).substr(0, bytes));
        left -= static_cast<long long>(bytes);
    }
}

// Starts a copy of this program that inherits the standard handles and
// lives on; returns its process id, 0 when it cannot start.
DWORD StartGrandchild() {
    HANDLE handles[3];
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
        handles[i] = nullptr;
        ::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(which[i]), ::GetCurrentProcess(),
                          &handles[i], 0, TRUE, DUPLICATE_SAME_ACCESS);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    const std::wstring program = OwnPath();
    std::wstring commandLine = L"\"" + program + L"\" --grandchild";
    PROCESS_INFORMATION started{};
    const BOOL created =
        ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
    for (HANDLE handle : handles) {
        if (handle != nullptr) ::CloseHandle(handle);
    }
    if (!created) return 0;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return started.dwProcessId;
}

int SignalNumber(std::string_view name) {
    if (name == "KILL") return 9;
    if (name == "TERM") return 15;
    if (name == "INT") return 2;
    if (name == "HUP") return 1;
    return std::atoi(std::string(name).c_str());
}

// The folder the last "/D=" switch names; empty without one.
std::string InstallFolder(const std::vector<std::string>& arguments) {
    std::string folder;
    for (const std::string& argument : arguments) {
        if (argument.starts_with("/D=")) folder = argument.substr(3);
    }
    return folder;
}

void MakeFolders(const std::wstring& folder) {
    for (size_t at = folder.find_first_of(L"\\/", 3); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace

int main() {
    const Arguments arguments = SplitCommandLine(Utf8(::GetCommandLineW()));
    if (arguments.rest.size() == 1 && arguments.rest.front() == "--grandchild") {
        ::Sleep(600 * 1000);
        return 0;
    }

    const std::string image = ReadWholeFile(OwnPath());
    if (image.empty()) {
        // Without its steps it would pass for a package that did nothing wrong.
        Write(STD_ERROR_HANDLE, "status program: cannot read its own file\n");
        return 97;
    }
    const size_t imageEnd = ImageEnd(image);
    std::string steps = image.substr(imageEnd);
    steps = steps.substr(0, steps.find('\0'));
    if (steps.empty()) steps = Variable(L"FIXTURE_STEPS");

    if (const std::string argsFile = Variable(L"FIXTURE_ARGS"); !argsFile.empty()) {
        std::string lines;
        for (const std::string& argument : arguments.rest) lines += argument + "\n";
        WriteWholeFile(Wide(argsFile), lines, false);
    }
    const std::string pidsFile = Variable(L"FIXTURE_PIDS");
    const auto notePid = [&](DWORD pid) {
        if (!pidsFile.empty()) WriteWholeFile(Wide(pidsFile), std::to_string(pid) + "\n", true);
    };
    notePid(::GetCurrentProcessId());

    size_t at = 0;
    while (at < steps.size()) {
        size_t end = steps.find('\n', at);
        if (end == std::string::npos) end = steps.size();
        const std::string_view line = std::string_view(steps).substr(at, end - at);
        at = end + 1;
        const size_t blank = line.find(' ');
        const std::string_view verb = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        const long long number = std::atoll(std::string(rest).c_str());
        if (verb == "out") {
            Write(STD_OUTPUT_HANDLE, Unescape(rest));
        } else if (verb == "block") {
            const std::string text = Unescape(rest);
            Write(STD_OUTPUT_HANDLE, std::string_view(text).substr(0, 4096));
        } else if (verb == "pause") {
            ::Sleep(400);
        } else if (verb == "sleep") {
            ::Sleep(static_cast<DWORD>(std::atof(std::string(rest).c_str()) * 1000));
        } else if (verb == "err-flood") {
            Flood(STD_ERROR_HANDLE, "e", number);
        } else if (verb == "out-flood") {
            Flood(STD_OUTPUT_HANDLE, "Progress=0.9\n", number);
        } else if (verb == "line-flood") {
            Flood(STD_OUTPUT_HANDLE, "x", number);
        } else if (verb == "grandchild") {
            if (const DWORD pid = StartGrandchild(); pid != 0) notePid(pid);
        } else if (verb == "linger") {
            for (;;) ::Sleep(600 * 1000);
        } else if (verb == "kill") {
            ::TerminateProcess(::GetCurrentProcess(), 128 + SignalNumber(rest));
        } else if (verb == "exit") {
            return static_cast<int>(number);
        } else if (verb == "mark") {
            WriteWholeFile(Wide(rest), "ran\n", true);
        } else if (verb == "log") {
            const size_t split = rest.rfind(' ');
            std::string entry(rest.substr(split + 1));
            entry += "|" + arguments.program;
            for (const std::string& argument : arguments.rest) entry += "|" + argument;
            WriteWholeFile(Wide(rest.substr(0, split)), entry + "\n", true);
        } else if (verb == "install-uninstaller") {
            const std::string folder = InstallFolder(arguments.rest);
            const std::string uninstaller = folder + "\\uninst.ep";
            MakeFolders(Wide(folder));
            std::string ownSteps(rest);
            for (size_t semicolon; (semicolon = ownSteps.find(" ; ")) != std::string::npos;) {
                ownSteps.replace(semicolon, 3, "\n");
            }
            WriteWholeFile(Wide(uninstaller),
                           image.substr(0, imageEnd) + ownSteps + std::string(1, '\0'), false);
            Write(STD_OUTPUT_HANDLE, "InstPath=" + folder + "\nUninstEp=" + uninstaller + "\n");
        }
    }
    return 0;
}
