/*
 * Checks InstallRecord. It picks a default folder from the account's administrator and elevation
 * flags, and it writes and reads the recorded install through the registry store. The recorded
 * folder counts as the default only while its uninstaller file is there. The tests also cover how
 * folder text is compared with the default and when set.ini keeps a previous install. They share
 * the store through WriteRegistryValue and ReadRegistryValue, and ThisAccountsDefault gives the
 * fallback folder for the account running the tests.
 */
#include "records/install_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/accounts.h"
#include "platform/known_folders.h"
#include "records/registry_store.h"
#include "support/test_folder.h"

namespace {

// The account counts as an administrator only when a console user is found and that user is an
// administrator.
std::string ThisAccountsDefault() {
    const std::optional<std::string> user = platform::ConsoleUserName();
    return InstallRecord::DefaultFolderFor(user && platform::IsAdministratorAccount(*user),
                                           platform::RunsElevated());
}

TEST(InstallRecord, DefaultFolderDependsOnTheAccount) {
    const std::string appData = std::getenv("APPDATA");
    const std::string programFiles = platform::ProgramFilesDirectory();
    // Only an administrator running elevated gets the per-user application data folder; each other
    // combination gets Program Files.
    const std::tuple<bool, bool, std::string> cases[] = {
        {true, true, testsupport::JoinPath(appData, "tarvo/VantyxAudioEditor")},
        {true, false, testsupport::JoinPath(programFiles, "VantyxAudioEditor")},
        {false, true, testsupport::JoinPath(programFiles, "VantyxAudioEditor")},
        {false, false, testsupport::JoinPath(programFiles, "VantyxAudioEditor")},
    };
    for (const auto& [admin, elevated, expected] : cases) {
        EXPECT_EQ(InstallRecord::DefaultFolderFor(admin, elevated), expected) << admin << elevated;
    }
}

TEST(InstallRecord, WrittenRecordIsReadBackAndBecomesTheDefault) {
    const std::filesystem::path folder = testsupport::NewFolder("Vantyx Audio");
    // The uninstaller file has to exist for the recorded folder to count as an install.
    testsupport::WriteFile(folder / "uninst.ep", "#!/bin/sh\n");

    InstallRecord finished;
    finished.m_InstalledDir = folder.string();
    finished.WriteInstallRecord();

    InstallRecord next;
    next.ReadInstallRecord();
    EXPECT_EQ(next.m_RecordedInstallDir, folder.string());
    EXPECT_EQ(next.m_RecordedUninstallerPath, (folder / "uninst.ep").string());
    EXPECT_TRUE(next.m_HasExistingInstall);
    EXPECT_EQ(next.GetDefaultInstallDir(), folder.string());
    // A trailing separator still names the default folder.
    EXPECT_TRUE(next.IsDefaultInstallDir(folder.string() + testsupport::kSeparator));
    EXPECT_EQ(next.m_IsElevated, platform::RunsElevated());

    // Once the uninstaller file is gone the account's default comes back.
    std::filesystem::remove(folder / "uninst.ep");
    // GetDefaultInstallDir checks for the file on each call, so the same object now falls back to
    // the account's default.
    EXPECT_EQ(next.GetDefaultInstallDir(), ThisAccountsDefault());
}

TEST(InstallRecord, InstallPathAloneImpliesTheFoldersUninstaller) {
    const std::filesystem::path folder = testsupport::NewFolder("only path");
    // Only InstallPath is stored, with no uninstaller path beside it.
    ASSERT_TRUE(WriteRegistryValue("InstallPath", folder.string()));
    InstallRecord record;
    // A value set before reading is replaced, not kept.
    record.m_RecordedUninstallerPath = "stale";
    record.ReadInstallRecord();
    EXPECT_EQ(record.m_RecordedUninstallerPath,
              testsupport::JoinPath(folder.string(), "uninst.ep"));
    // The uninstaller file is not there yet, so the recorded folder is not the default.
    EXPECT_EQ(record.GetDefaultInstallDir(), ThisAccountsDefault());
    testsupport::WriteFile(folder / "uninst.ep", "x");
    EXPECT_EQ(record.GetDefaultInstallDir(), folder.string());

    std::filesystem::remove_all(folder);
    // Reading again after the folder is gone clears the existing-install flag.
    record.ReadInstallRecord();
    EXPECT_FALSE(record.m_HasExistingInstall);
}

TEST(InstallRecord, AMissingReportedUninstallerKeepsThePreviousValue) {
    const std::filesystem::path first = testsupport::NewFolder("first");
    const std::filesystem::path second = testsupport::NewFolder("second");
    testsupport::WriteFile(first / "u.ep", "x");
    ASSERT_TRUE(WriteRegistryValue("UnInstallEp", (first / "u.ep").string()));

    InstallRecord finished;
    finished.m_InstalledDir = second.string();
    // The reported uninstaller file does not exist, so the stored UnInstallEp keeps the earlier
    // path while InstallPath moves to the new folder.
    finished.m_ReportedUninstallerPath = (second / "missing.ep").string();
    finished.WriteInstallRecord();

    std::string installPath, uninstaller;
    ASSERT_TRUE(ReadRegistryValue("InstallPath", installPath));
    ASSERT_TRUE(ReadRegistryValue("UnInstallEp", uninstaller));
    EXPECT_EQ(installPath, second.string());
    EXPECT_EQ(uninstaller, (first / "u.ep").string());
}

TEST(InstallRecord, FolderTextNamingTheDefaultGivesTheDefault) {
    InstallRecord record;
    const std::string defaultDir = record.GetDefaultInstallDir();
    const std::string sep(1, testsupport::kSeparator);
    // The parent is everything before the last separator of the default folder.
    const std::string parent = defaultDir.substr(0, defaultDir.rfind(sep));
    // A trailing separator, a "." step, a doubled separator and a "sub/.." detour all name the
    // default folder, and each gives back the default text.
    const std::string same[] = {defaultDir + sep, defaultDir + sep + "." + sep,
                                parent + sep + sep + "VantyxAudioEditor",
                                defaultDir + sep + "sub" + sep + ".."};
    for (const std::string& text : same) EXPECT_EQ(record.GetInstallDir(text), defaultDir) << text;
    // A name differing only in letter case, an unrelated folder and the empty text are returned as
    // given.
    const std::string other[] = {parent + sep + "vantyxaudioeditor", sep + "elsewhere" + sep + "V",
                                 ""};
    for (const std::string& text : other) EXPECT_EQ(record.GetInstallDir(text), text) << text;
}

TEST(InstallRecord, KeepsPreviousInstallOnlyForItsFolderWithOverrideFalse) {
    const std::filesystem::path folder = testsupport::NewFolder("recorded");
    const std::filesystem::path other = testsupport::NewFolder("other");
    InstallRecord record;
    record.m_RecordedInstallDir = folder.string();
    // Section and key names match in any letter case, and blanks and quotes around the value are
    // dropped; the value itself must be exactly "false". The key counts only in the Uninstall
    // section.
    const std::pair<std::string, bool> cases[] = {
        {"[Uninstall]\nIsOverride=false\n", true},
        {"[UNINSTALL]\r\nisoverride = false \r\n", true},
        {"[Install]\nAppName=V\n[uninstall]\nISOVERRIDE=\"false\"\n", true},
        {"[Uninstall]\nIsOverride=False\n", false},
        {"[Uninstall]\nIsOverride=true\n", false},
        {"[Uninstall]\nIsOverride=falsey\n", false},
        {"[Install]\nIsOverride=false\n", false},
    };
    for (const auto& [ini, keeps] : cases) {
        testsupport::WriteFile(folder / "set.ini", ini);
        testsupport::WriteFile(other / "set.ini", ini);
        EXPECT_EQ(record.KeepsPreviousInstall(folder.string()), keeps) << ini;
        EXPECT_EQ(record.KeepsPreviousInstall(folder.string() + testsupport::kSeparator), keeps)
            << ini;
        // The same set.ini in a folder other than the recorded one never keeps the previous
        // install.
        EXPECT_FALSE(record.KeepsPreviousInstall(other.string())) << ini;
    }
    std::filesystem::remove(folder / "set.ini");
    // Without set.ini, the previous install is not kept.
    EXPECT_FALSE(record.KeepsPreviousInstall(folder.string()));
    record.m_RecordedInstallDir.clear();
    // An empty recorded folder does not match an empty argument.
    EXPECT_FALSE(record.KeepsPreviousInstall(""));
}

}  // namespace
