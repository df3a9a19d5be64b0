/*
 * Records install details in two INI files. WriteSetIni fills the Install section of set.ini in
 * the installed folder: the installer's file name as APPStore, the app name, and a fresh GUID as
 * DeviceID. It then makes sure the analytics folder exists and stamps the state file's Init
 * section with the local time. The one-argument form takes the running executable's path as the
 * installer.
 */
#include "records/analytics_state.h"

#include <cstdio>

#include "app/directories.h"
#include "app/guid_text.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_info.h"
#include "platform/profile_ini.h"
#include "platform/known_folders.h"
#include "records/folder_paths.h"

namespace {
constexpr const char* kInstallSection = "Install";
constexpr const char* kInitSection = "Init";

// Writes the time as year-month-day hour:minute:second with two-digit fields after the year, so
// month 3 and minute 5 print as 03 and 05.
std::string LocalTimeText() {
    const platform::LocalTime now = platform::NowLocal();
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}
}  // namespace

std::string AnalyticsState::GetAnalyticsDir() {
    std::string base = platform::AppDataDirectory();
    // When there is no app data folder, the shared documents folder is used instead.
    if (base.empty()) base = platform::SharedDocumentsDirectory();
    return JoinPath(JoinPath(base, "TarvoData"), "VantyxAudioEditor");
}

void AnalyticsState::WriteSetIni(const std::string& installedFolder) {
    WriteSetIni(installedFolder, platform::ExecutablePath());
}

void AnalyticsState::WriteSetIni(const std::string& installedFolder,
                                 const std::string& installerPath) {
    // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is
    // kept. "C:\dl\setup.exe" gives "setup.exe".
    const std::string appStore =
        installerPath.substr(installerPath.find_last_of(platform::kPathSeparators) + 1);
    const std::string setIni =
        installedFolder.empty() ? std::string() : JoinPath(installedFolder, "set.ini");
    if (!setIni.empty()) {
        platform::WriteProfileString(setIni, kInstallSection, "APPStore", appStore);
        platform::WriteProfileString(setIni, kInstallSection, "AppName", "VantyxAudioEditor");
        // Each call writes a new GUID over any DeviceID already there.
        platform::WriteProfileString(setIni, kInstallSection, "DeviceID", NewGuidText());
    }

    const std::string analyticsDir = GetAnalyticsDir();
    // If the folder cannot be made, the function returns after the set.ini writes and no state
    // file is written.
    if (!platform::IsDirectory(analyticsDir) && !CreateDirectories(analyticsDir)) return;
    const std::string stateFile = JoinPath(analyticsDir, kStateFileName);
    if (!setIni.empty()) {
        // set.ini records the state file's full path under this key.
        platform::WriteProfileString(setIni, kInstallSection, "VIRodededIrevazuriIni", stateFile);
    }
    platform::WriteProfileString(stateFile, kInitSection, "UpdateTime", LocalTimeText());
}
