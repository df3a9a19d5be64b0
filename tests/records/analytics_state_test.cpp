#include "records/analytics_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/profile_ini.h"
#include "support/environment.h"
#include "support/test_folder.h"

namespace {

std::string Key(const std::filesystem::path& file, const char* section, const char* key) {
    return platform::GetProfileString(file.string(), section, key, "<none>");
}

TEST(AnalyticsState, FolderIsBelowTheApplicationData) {
    EXPECT_EQ(AnalyticsState::GetAnalyticsDir(),
              testsupport::JoinPath(std::getenv("APPDATA"), "TarvoData/VantyxAudioEditor"));
#ifndef _WIN32
    // Without the variable, Linux falls back on the config folder (Windows
    // asks for the roaming known folder).
    testsupport::UnsetVariable("APPDATA");
    // This needs XDG_CONFIG_HOME to be set in the test environment.
    EXPECT_EQ(AnalyticsState::GetAnalyticsDir(),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/TarvoData/VantyxAudioEditor");
#endif
}

TEST(AnalyticsState, WriteSetIniFillsBothFilesAndKeepsTheRest) {
    const std::filesystem::path folder = testsupport::NewFolder("installed");
    const std::filesystem::path setIni = folder / "set.ini";
    // The sections are spelled in other letter cases and hold an extra key, so the test shows that
    // sections match without regard to case and that unrelated keys survive.
    testsupport::WriteFile(setIni,
                           "[UNINSTALL]\nIsOverride=false\n[install]\nappname=Old\nExtra=kept\n");
    AnalyticsState::WriteSetIni(folder.string(), "/downloads/Setup_X.exe");

    const std::string stateFile =
        testsupport::JoinPath(AnalyticsState::GetAnalyticsDir(), "VIRodededIrevazuri.ini");
    // APPStore takes only the file name part of the installer path.
    EXPECT_EQ(Key(setIni, "Install", "APPStore"), "Setup_X.exe");
    EXPECT_EQ(Key(setIni, "Install", "AppName"), "VantyxAudioEditor");
    EXPECT_EQ(Key(setIni, "Install", "Extra"), "kept");
    EXPECT_EQ(Key(setIni, "Uninstall", "IsOverride"), "false");
    EXPECT_EQ(Key(setIni, "Install", "VIRodededIrevazuriIni"), stateFile);
    const std::string firstId = Key(setIni, "Install", "DeviceID");
    // The DeviceID is 32 hex digits: 12 upper case, 4 lower case, then 16 upper case.
    EXPECT_TRUE(std::regex_match(firstId, std::regex("[0-9A-F]{12}[0-9a-f]{4}[0-9A-F]{16}")))
        << firstId;
    const std::string firstTime = Key(stateFile, "Init", "UpdateTime");
    EXPECT_TRUE(std::regex_match(firstTime, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << firstTime;
    // The key is not doubled by the second section spelling.
    EXPECT_EQ(testsupport::ReadFile(setIni).find("AppName"), std::string::npos);

    // UpdateTime has whole seconds, so waiting over a second makes a second write give a different
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    AnalyticsState::WriteSetIni(folder.string(), "/downloads/Setup_X.exe");
    // Each call makes a new DeviceID rather than keeping the old one.
    EXPECT_NE(Key(setIni, "Install", "DeviceID"), firstId);
    EXPECT_NE(Key(stateFile, "Init", "UpdateTime"), firstTime);
}

TEST(AnalyticsState, WithoutAnAnalyticsFolderOnlyTheThreeKeysAreWritten) {
    // APPDATA points at a plain file, so no analytics folder can be made below it.
    const std::filesystem::path blocker = testsupport::NewFolder("appdata") / "file";
    testsupport::WriteFile(blocker, "x");
    testsupport::SetVariable("APPDATA", blocker);
    const std::filesystem::path folder = testsupport::NewFolder("installed");
    AnalyticsState::WriteSetIni(folder.string(), "/x/vantyx-installer");
    // An installer name without an extension is kept whole.
    EXPECT_EQ(Key(folder / "set.ini", "Install", "APPStore"), "vantyx-installer");
    EXPECT_NE(Key(folder / "set.ini", "Install", "DeviceID"), "<none>");
    // With no state file, set.ini gets no key pointing at one.
    EXPECT_EQ(Key(folder / "set.ini", "Install", "VIRodededIrevazuriIni"), "<none>");
}

TEST(AnalyticsState, NoFolderMeansNoSetIni) {
    const std::filesystem::path work = testsupport::NewFolder("cwd");
    // Any set.ini that was resolved against the working directory would land in this folder.
    std::filesystem::current_path(work);
    AnalyticsState::WriteSetIni("", "/x/installer");
    EXPECT_FALSE(std::filesystem::exists(work / "set.ini"));
    // The empty folder skips only set.ini; the state file is still written.
    EXPECT_TRUE(std::filesystem::exists(
        testsupport::JoinPath(AnalyticsState::GetAnalyticsDir(), "VIRodededIrevazuri.ini")));
}

}  // namespace
