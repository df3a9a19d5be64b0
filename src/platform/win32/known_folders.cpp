#include "platform/known_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr) {
        folder = win32::Narrow(path);
    }
    ::CoTaskMemFree(path);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace

std::string ConfigHomeDirectory() {
    return KnownFolder(FOLDERID_LocalAppData);
}

std::string ProgramFilesDirectory() {
    return KnownFolder(FOLDERID_ProgramFiles);
}

std::string AppDataDirectory() {
    // The variable names the same folder on every Windows; honouring it lets a
    // test give each run a folder of its own.
    if (const std::optional<std::string> appData = win32::EnvironmentValue("APPDATA");
        appData && !appData->empty()) {
        return *appData;
    }
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string SharedDocumentsDirectory() {
    return KnownFolder(FOLDERID_PublicDocuments);
}

}  // namespace platform
