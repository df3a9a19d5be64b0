/*
 * Checks the store behind WriteRegistryValue and ReadRegistryValue. On Windows it is the user's
 * registry key; elsewhere it is a .reg file in the user's config folder with one name=value line
 * per value. The tests cover the store's location, whole round trips, names that ignore letter
 * case, and misses.
 */
#include "records/registry_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/environment.h"
#include "support/test_folder.h"

namespace {

#ifdef _WIN32
TEST(RegistryStore, IsTheUsersKey) {
    EXPECT_EQ(RegistryStore(kProductKeyPath).FilePath(),
              "HKEY_CURRENT_USER\\Software\\TarvoSoft\\VantyxAudioEditor");
}
#else
TEST(RegistryStore, LivesBelowTheUsersConfigFolder) {
    // This relies on XDG_CONFIG_HOME being set in the test environment.
    EXPECT_EQ(RegistryStore(kProductKeyPath).FilePath(),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/TarvoSoft/VantyxAudioEditor.reg");
    testsupport::UnsetVariable("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the file goes under HOME's .config folder.
    EXPECT_EQ(RegistryStore(kProductKeyPath).FilePath(),
              std::string(std::getenv("HOME")) + "/.config/TarvoSoft/VantyxAudioEditor.reg");
}
#endif

TEST(RegistryStore, ValuesRoundTripWhole) {
    // Non-ASCII text, the empty text, surrounding blanks, backslashes, line breaks, '=' signs and
    // long text must each come back byte for byte.
    const std::string values[] = {
        "/opt/Vantyx 音频", "",      "  blanks around  ",    "back\\slash\\n",
        "two\nlines\r\n",   "a=b=c", std::string(1000, 'x'),
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(WriteRegistryValue("InstallPath", value));
        std::string read = "untouched";
        ASSERT_TRUE(ReadRegistryValue("InstallPath", read));
        EXPECT_EQ(read, value);
    }
}

TEST(RegistryStore, NamesIgnoreLetterCaseAndOtherValuesStay) {
    ASSERT_TRUE(WriteRegistryValue("InstallPath", "/a"));
    ASSERT_TRUE(WriteRegistryValue("UnInstallEp", "/a/uninst.ep"));
    // Another spelling of the name overwrites the same value instead of adding one.
    ASSERT_TRUE(WriteRegistryValue("INSTALLPATH", "/b"));
    std::string value;
    ASSERT_TRUE(ReadRegistryValue("installpath", value));
    EXPECT_EQ(value, "/b");
    ASSERT_TRUE(ReadRegistryValue("UnInstallEp", value));
    EXPECT_EQ(value, "/a/uninst.ep");
#ifndef _WIN32
    // The store file keeps the first spelling of each name.
    EXPECT_EQ(testsupport::ReadFile(RegistryStore(kProductKeyPath).FilePath()),
              "InstallPath=/b\nUnInstallEp=/a/uninst.ep\n");
#endif
}

TEST(RegistryStore, MissingValuesLeaveTheTextAlone) {
    std::string value = "kept";
    // A miss returns false and leaves the text as it was, both before the store exists and once it
    // holds other values.
    EXPECT_FALSE(ReadRegistryValue("InstallPath", value));
    ASSERT_TRUE(WriteRegistryValue("Other", "x"));
    EXPECT_FALSE(ReadRegistryValue("InstallPath", value));
    EXPECT_EQ(value, "kept");
#ifndef _WIN32
    // The store file's lines cannot hold such a name; the registry can.
    EXPECT_FALSE(WriteRegistryValue("bad=name", "x"));
#endif
}

}  // namespace
