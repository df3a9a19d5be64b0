#include "platform/private_folder.h"

#include <windows.h>

#include "platform/file_system.h"
#include "platform/guid.h"
#include "platform/process_info.h"
#include "platform/win32/wide_text.h"

// The user's temporary folder lies in the user's profile, which only the user
// (and the administrators) may enter; folders made there inherit that. What
// is checked here is that nothing in the way is a link (a reparse point)
// someone could have planted.
namespace platform {
namespace {

bool IsPlainFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::string WithSeparator(std::string path) {
    if (!path.ends_with('\\') && !path.ends_with('/')) path.push_back(kPathSeparator);
    return path;
}

std::string WithoutSeparator(std::string path) {
    while (path.size() > 3 && (path.ends_with('\\') || path.ends_with('/'))) path.pop_back();
    return path;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    const std::string folder = WithoutSeparator(path);
    if (!::CreateDirectoryW(win32::Widen(folder).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    return IsPlainFolder(folder);
}

std::string UserRuntimeFolder() {
    return {};
}

std::string NamedPrivateFolder(std::string_view name) {
    if (name.empty()) return {};
    const std::string path = TempDirectory() + std::string(name);
    return EnsurePrivateFolder(path) ? WithSeparator(path) : std::string();
}

std::string PrivateFolder(std::string_view name) {
    if (name.empty()) return {};
    const std::string named = NamedPrivateFolder(name);
    if (!named.empty()) return named;
    // Something else holds the name: a fresh folder of our own beside it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const auto bytes = NewGuidBytes();
        std::string suffix;
        for (int i = 0; i < 4; ++i)
            suffix += "0123456789ABCDEF"[bytes[i] >> 4],
                suffix += "0123456789ABCDEF"[bytes[i] & 15];
        const std::string fresh = TempDirectory() + std::string(name) + "." + suffix;
        if (::CreateDirectoryW(win32::Widen(fresh).c_str(), nullptr)) {
            return IsPlainFolder(fresh) ? WithSeparator(fresh) : std::string();
        }
    }
    return {};
}

bool CopyIntoPrivateFolder(const std::string& source, const std::string& folder,
                           const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return false;
    if (!IsPlainFolder(WithoutSeparator(folder))) return false;
    const std::string target = WithSeparator(folder) + name;
    const std::wstring wideTarget = win32::Widen(target);
    // Whatever the copy could not replace must not be run in its stead.
    const auto fail = [&](const std::wstring& partial) {
        if (!partial.empty()) ::DeleteFileW(partial.c_str());
        ::DeleteFileW(wideTarget.c_str());
        return false;
    };
    const std::wstring partial = win32::Widen(WithSeparator(folder) + "." + name + "." +
                                              std::to_string(CurrentProcessId()) + ".part");
    ::DeleteFileW(partial.c_str());
    if (!::CopyFileW(win32::Widen(source).c_str(), partial.c_str(), TRUE)) return fail({});
    ::SetFileAttributesW(partial.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileExW(partial.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return fail(partial);
    }
    return true;
}

}  // namespace platform
