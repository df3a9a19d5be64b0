/*
 * Checks directory creation and the per-user private temporary folder. CreateDirectories must
 * build each missing level, accept existing folders and stray slashes, and refuse over-long paths
 * or a file standing in the way. GetPrivateTempDir is checked for where it points and for giving
 * the same answer on repeated calls. On Linux the test also checks its owner-only mode and its
 * fallback once the runtime folder variable is gone.
 */
#include "app/directories.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "support/environment.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(CreateDirectoriesTest, CreatesEveryMissingFolder) {
    const fs::path base = testsupport::NewFolder("dirs");
    EXPECT_TRUE(CreateDirectories((base / "a/b/c").string()));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
    EXPECT_TRUE(CreateDirectories((base / "a/b/c").string()));  // already there
    EXPECT_TRUE(CreateDirectories((base / "d").string() + "/"));
    EXPECT_TRUE(fs::is_directory(base / "d"));
    EXPECT_TRUE(CreateDirectories((base / "x//y").string()));
    EXPECT_TRUE(fs::is_directory(base / "x/y"));
}

TEST(CreateDirectoriesTest, RefusesPathsPast260Characters) {
    const fs::path base = testsupport::NewFolder("long");
    const std::string prefix = base.string() + "/";
    // The x's bring the path to exactly 261 characters: the prefix, two for "p/", and the rest.
    // This checks one past the 260 limit, where not even p may be created.
    const std::string tooLong = prefix + "p/" + std::string(261 - prefix.size() - 2, 'x');
    ASSERT_EQ(tooLong.size(), 261u);
    EXPECT_FALSE(CreateDirectories(tooLong));
    EXPECT_FALSE(fs::exists(base / "p"));

    const std::string fits = tooLong.substr(0, 260);
    EXPECT_TRUE(CreateDirectories(fits));
    EXPECT_TRUE(fs::is_directory(fits));
}

TEST(CreateDirectoriesTest, FailsWhereAFileStands) {
    const fs::path base = testsupport::NewFolder("blocked");
    testsupport::WriteFile(base / "file", "x");
    EXPECT_FALSE(CreateDirectories((base / "file/inner").string()));
}

#ifdef _WIN32
TEST(PrivateTempDirTest, IsAFolderInTheUsersTemporaryFolder) {
    const std::string dir = GetPrivateTempDir();
    const fs::path temp = fs::temp_directory_path();
    // Joining an empty path adds the trailing separator that the returned folder carries.
    EXPECT_EQ(fs::path(dir), temp / "~TarvoTemp.92482B06FB471E17" / "");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(GetPrivateTempDir(), dir);
}
#else
TEST(PrivateTempDirTest, IsPrivateToTheUser) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = GetPrivateTempDir();
    EXPECT_EQ(dir, runtime + "/~TarvoTemp.92482B06FB471E17/");
    EXPECT_EQ(GetPrivateTempDir(), dir);

    // Without a runtime folder: the temporary folder, with the user id.
    testsupport::UnsetVariable("XDG_RUNTIME_DIR");
    const std::string temp = GetPrivateTempDir();
    // Each call reads the variables again, so once the runtime folder is unset the answer moves
    // under TMPDIR with the effective user id appended.
    EXPECT_EQ(temp, std::string(std::getenv("TMPDIR")) + "/~TarvoTemp.92482B06FB471E17." +
                        std::to_string(::geteuid()) + "/");
    for (const std::string& folder : {dir, temp}) {
        struct stat info {};
        // lstat is used rather than stat, so a symbolic link standing in for the folder would fail
        // S_ISDIR; the permission bits must be exactly 0700.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }

    testsupport::SetVariable("TMPDIR", (testsupport::Root() / "no/such/folder"));
    // When the folder cannot be made under TMPDIR, the result is an empty string.
    EXPECT_EQ(GetPrivateTempDir(), "");
    testsupport::SetVariable("XDG_RUNTIME_DIR", runtime);
}
#endif

}  // namespace
