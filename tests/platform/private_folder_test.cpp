/*
 * Checks the POSIX private-folder helpers. EnsurePrivateFolder makes a real directory or narrows
 * an existing one to mode 0700, and it refuses links, plain files and missing parents.
 * PrivateFolder names a per-user folder under XDG_RUNTIME_DIR, or under TMPDIR with the effective
 * uid appended. When that name is taken by a file or link, it moves to another 0700 folder.
 * CopyIntoPrivateFolder writes a 0700 copy over whatever stands at the name without following a
 * link, and it leaves no copy when it fails.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// lstat reports a link's own mode rather than its target's. Only the permission bits, including
// the setuid, setgid and sticky bits, are kept. A missing path gives 0.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateFolderTest, OnlyARealFolderOfOursIsPrivate) {
    const fs::path base = testsupport::NewFolder("private");
    EXPECT_TRUE(platform::EnsurePrivateFolder((base / "new").string()));
    EXPECT_EQ(ModeOf(base / "new"), 0700u);

    fs::create_directory(base / "open");
    fs::permissions(base / "open", fs::perms(0777));
    // A folder left open at 0777 is narrowed to 0700 rather than refused.
    EXPECT_TRUE(platform::EnsurePrivateFolder((base / "open").string()));
    EXPECT_EQ(ModeOf(base / "open"), 0700u);

    fs::create_directory_symlink(base / "new", base / "link");
    testsupport::WriteFile(base / "file", "x");
    // A link to a valid private folder is still refused, as is a plain file.
    for (const char* name : {"link", "file"}) {
        EXPECT_FALSE(platform::EnsurePrivateFolder((base / name).string())) << name;
    }
    // A missing parent is not created.
    EXPECT_FALSE(platform::EnsurePrivateFolder((base / "missing/inner").string()));
}

TEST(PrivateFolderTest, NamedFolderMovesAsideWhenItsNameIsTaken) {
    // With XDG_RUNTIME_DIR set, the named folder sits directly under it.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::PrivateFolder("~Named"), runtime + "/~Named/");

    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string temp = std::getenv("TMPDIR");
    // Without XDG_RUNTIME_DIR, the folder goes under TMPDIR, with the effective uid after a dot.
    const std::string own = temp + "/~Named." + std::to_string(::geteuid());
    EXPECT_EQ(platform::PrivateFolder("~Named"), own + "/");
    // Removed so the planted file or link can take the name next.
    fs::remove(own);

    // A file or a link where the folder should be is never used.
    const fs::path elsewhere = testsupport::NewFolder("elsewhere");
    // Pass 0 plants a file at the name and pass 1 plants a link. Each pass must get a different
    // 0700 folder with the same prefix. elsewhere staying empty shows nothing was made through the
    // link.
    for (int planted = 0; planted < 2; ++planted) {
        if (planted == 0) testsupport::WriteFile(own, "planted");
        if (planted == 1) fs::create_directory_symlink(elsewhere, own);
        const std::string folder = platform::PrivateFolder("~Named");
        EXPECT_TRUE(folder.starts_with(temp + "/~Named.")) << folder;
        EXPECT_NE(folder, own + "/");
        EXPECT_EQ(ModeOf(folder), 0700u);
        fs::remove(own);
        fs::remove(folder);
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// Pass 0 has nothing at the name, pass 1 a link to victim, and pass 2 an old file. Each copy is a
// real file with the source's bytes and mode 0700. The copy from pass 2 is kept, so the folder
// ends with exactly one entry.
TEST(PrivateFolderTest, ACopyReplacesWhatStandsAtItsNameWithoutFollowingIt) {
    const fs::path folder = testsupport::NewFolder("copies");
    fs::permissions(folder, fs::perms(0700));
    const fs::path source = testsupport::NewFolder("source") / "uninst.ep";
    testsupport::WriteFile(source, "#!/bin/sh\necho State=Success\n");
    const fs::path victim = testsupport::NewFolder("victim") / "victim.txt";
    testsupport::WriteFile(victim, "keep me");
    fs::permissions(victim, fs::perms(0640));

    const fs::path copy = folder / "copy.exe";
    for (int planted = 0; planted < 3; ++planted) {
        if (planted == 1) fs::create_symlink(victim, copy);
        if (planted == 2) testsupport::WriteFile(copy, "old copy");
        ASSERT_TRUE(platform::CopyIntoPrivateFolder(source.string(), folder.string(), "copy.exe"));
        EXPECT_FALSE(fs::is_symlink(copy));
        EXPECT_EQ(testsupport::ReadFile(copy), testsupport::ReadFile(source));
        EXPECT_EQ(ModeOf(copy), 0700u);
        if (planted != 2) fs::remove(copy);
    }
    // The victim's content and mode are untouched, so the copy did not write through the link.
    EXPECT_EQ(testsupport::ReadFile(victim), "keep me");
    EXPECT_EQ(ModeOf(victim), 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A failed copy leaves nothing to be run in its stead.
    EXPECT_FALSE(
        platform::CopyIntoPrivateFolder((folder / "none").string(), folder.string(), "copy.exe"));
    // Copying a missing source fails and also removes the copy left from pass 2.
    EXPECT_FALSE(fs::exists(copy));

    // Once the folder is widened to 0755 the copy is refused, and again nothing is left at the
    // name.
    fs::permissions(folder, fs::perms(0755));
    EXPECT_FALSE(platform::CopyIntoPrivateFolder(source.string(), folder.string(), "copy.exe"));
    EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
