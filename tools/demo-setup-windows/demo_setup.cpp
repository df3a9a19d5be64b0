// The demo setup package for Windows, one program in three roles, told apart
// by its command line:
//   setup:        /S -console=show ... /D=FOLDER   installs the demo product into FOLDER
//   uninstaller:  /S -console=show ... _?=FOLDER   removes it again
//   product:      anything else                    stands in for the audio editor
// /D= and _?= come last and take the rest of the command line as written,
// blanks included. With -console=show the setup and the uninstaller report
// their progress as status lines on standard output, in UTF-8.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::wstring_view kProductName = L"zoviruzarivodo.exe";
constexpr std::wstring_view kUninstallerName = L"uninst.exe";
constexpr std::wstring_view kSampleName = L"samples\\vantyx-demo.wav";
constexpr int kSampleResource = 1;

bool g_console = false;

std::string Utf8(std::wstring_view wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, nullptr, nullptr);
    return text;
}

void Say(const std::string& line) {
    if (!g_console) return;
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int Fail(const std::string& reason) {
    Say("Error=" + reason);
    return 1;
}

// The text after a switch that takes the rest of the command line; empty when absent.
std::wstring RestAfter(std::wstring_view commandLine, std::wstring_view key) {
    const size_t at = commandLine.find(std::wstring(L" ") + std::wstring(key));
    if (at == std::wstring_view::npos) return {};
    return std::wstring(commandLine.substr(at + 1 + key.size()));
}

std::wstring OwnPath() {
    wchar_t buffer[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 32768);
    return std::wstring(buffer, length);
}

// Writes the sample sound the program carries into a file.
bool WriteSample(const std::wstring& path) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(kSampleResource), RT_RCDATA);
    HGLOBAL loaded = found != nullptr ? ::LoadResource(nullptr, found) : nullptr;
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = ::SizeofResource(nullptr, found);
    const bool ok = ::WriteFile(file, data, size, &written, nullptr) && written == size;
    return ::CloseHandle(file) && ok;
}

bool MakeFolders(const std::wstring& folder) {
    for (size_t at = folder.find_first_of(L"\\/", 3); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1)) {
        ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// The installer decodes each read of our output with the code page chosen
// before it: a read that carries the "Encode" line is decoded whole with the
// previous one (the system's ANSI code page). Our texts are UTF-8, so they
// wait a moment after that line to come in a later read.
void DeclareUtf8() {
    Say("Encode=UTF8");
    if (g_console) ::Sleep(200);
}

int Setup(std::wstring folder) {
    DeclareUtf8();
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.empty()) return Fail("没有指定安装目录");
    if (!MakeFolders(folder)) return Fail("无法创建安装目录 " + Utf8(folder));
    Say("Progress=0.05");
    const std::wstring self = OwnPath();
    const std::wstring product = folder + L"\\" + std::wstring(kProductName);
    const std::wstring uninstaller = folder + L"\\" + std::wstring(kUninstallerName);
    if (!::CopyFileW(self.c_str(), product.c_str(), FALSE) ||
        !::CopyFileW(self.c_str(), uninstaller.c_str(), FALSE)) {
        return Fail("解压失败");
    }
    if (!MakeFolders(folder + L"\\samples") ||
        !WriteSample(folder + L"\\" + std::wstring(kSampleName))) {
        return Fail("解压失败");
    }
    for (const char* step : {"0.2", "0.5", "0.8", "0.95"}) Say(std::string("Progress=") + step);
    Say("InstPath=" + Utf8(folder));
    Say("InstallVersion=1.0.0");
    Say("ExePath=" + Utf8(product));
    Say("UninstEp=" + Utf8(uninstaller));
    Say("StartupStyle=AutoStartup");
    Say("Progress=1");
    Say("State=Success");
    return 0;
}

int Uninstall(std::wstring folder) {
    DeclareUtf8();
    Say("Progress=0.1");
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Say("State=Success");
        return 0;
    }
    const std::wstring product = folder + L"\\" + std::wstring(kProductName);
    // A running product holds its file: it cannot be removed.
    if (!::DeleteFileW(product.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return Fail("Vantyx音频剪辑软件正在运行，请先退出");
    }
    Say("Progress=0.5");
    ::DeleteFileW((folder + L"\\" + std::wstring(kSampleName)).c_str());
    ::RemoveDirectoryW((folder + L"\\samples").c_str());
    ::DeleteFileW((folder + L"\\" + std::wstring(kUninstallerName)).c_str());
    Say("Progress=1");
    Say("State=Success");
    return 0;
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring commandLine = ::GetCommandLineW();
    g_console = commandLine.find(L" -console=show") != std::wstring::npos;
    if (const std::wstring folder = RestAfter(commandLine, L"_?="); !folder.empty()) {
        return Uninstall(folder);
    }
    if (const std::wstring folder = RestAfter(commandLine, L"/D="); !folder.empty()) {
        return Setup(folder);
    }
    if (commandLine.find(L" /S") != std::wstring::npos) return Setup({});
    // The product: a moment of work, then it ends.
    ::Sleep(1000);
    return 0;
}
