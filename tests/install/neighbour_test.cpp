// Another user of the same machine plants files where the installer keeps
// its private ones. Needs root, to make a second real account and act as it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/directories.h"
#include "download/downloader_factory.h"
#include "event_recorder.h"
#include "install/download_installer.h"
#include "install/named_mutex.h"
#include "install/pre_install_checks.h"
#include "install/uninstaller_copy.h"
#include "support/background_process.h"
#include "support/download_service.h"
#include "support/environment.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;

// The second account the tests create and act as.
constexpr const char* kNeighbour = "vantyx-neighbour";
// The name whose "<name>.<euid>" folder in the shared temporary folder the neighbour plants things
// at.
const std::string kTempName = "~TarvoTemp.92482B06FB471E17";

class NeighbourTest : public testing::Test {
protected:
    // Runs only as root. It creates the account if "id -u" does not find it. It then makes a
    // folder with mode 01777 (anyone may create, only owners may delete), points TMPDIR at it, and
    // unsets XDG_RUNTIME_DIR so lock paths fall back to TMPDIR. The neighbour then writes a 0644
    // file there that no run may change.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to create a second user account and act as it";
        }
        if (testsupport::RunProcess({"/usr/bin/id", "-u", kNeighbour}).exitCode != 0) {
            const auto made =
                testsupport::RunProcess({"/usr/sbin/useradd", "--system", "--no-create-home",
                                         "--shell", "/usr/sbin/nologin", kNeighbour});
            ASSERT_EQ(made.exitCode, 0) << made.err;
        }
        // A shared temporary folder like /tmp, which both users can reach.
        savedTemp_ = std::getenv("TMPDIR");
        // Saved so TearDown can restore it, since SetUp unsets it for the test.
        savedRuntime_ = std::getenv("XDG_RUNTIME_DIR");
        std::string pattern = "/tmp/vantyx-shared-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        shared_ = pattern;
        fs::permissions(shared_, fs::perms(01777));
        testsupport::SetVariable("TMPDIR", shared_);
        testsupport::UnsetVariable("XDG_RUNTIME_DIR");
        victim_ = shared_ / "victim";
        Neighbour("echo 'keep me' > " + victim_.string() + " && chmod 644 " + victim_.string());
    }

    // Restores a variable only if a value was saved; one that was empty before is left as SetUp
    // left it.
    void TearDown() override {
        std::error_code ignored;
        if (!shared_.empty()) fs::remove_all(shared_, ignored);
        if (!savedTemp_.empty()) testsupport::SetVariable("TMPDIR", savedTemp_);
        if (!savedRuntime_.empty()) testsupport::SetVariable("XDG_RUNTIME_DIR", savedRuntime_);
    }

    // Runs a shell script as the neighbour.
    void Neighbour(const std::string& script) {
        // runuser runs the script under the neighbour's account, so whatever it creates is owned
        // by them.
        const auto done = testsupport::RunProcess(
            {"/usr/sbin/runuser", "-u", kNeighbour, "--", "/bin/sh", "-c", script});
        ASSERT_EQ(done.exitCode, 0) << script << "\n" << done.err;
    }

    // The folder of ours the neighbour would like us to use.
    fs::path OurFolderName(const std::string& name) const {
        // "<shared>/<name>.<euid>", the same form LockFilePath builds for its folder when
        // XDG_RUNTIME_DIR is unset.
        return shared_ / (name + "." + std::to_string(::geteuid()));
    }

    void ExpectVictimUntouched() {
        // Both the content and the mode bits 0644 are checked: following a planted link could
        // change either.
        EXPECT_EQ(testsupport::ReadFile(victim_), "keep me\n");
        struct stat info {};
        ASSERT_EQ(::stat(victim_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
    }

    fs::path shared_;
    fs::path victim_;
    std::string savedTemp_;
    std::string savedRuntime_;
};

// What the neighbour plants where our private temporary folder would go:
// {F} is that folder's name, {V} their victim file.
const std::pair<const char*, std::string> kPlants[] = {
    {"their own folder with a link at the copy's name",
     "mkdir -m 777 {F} && ln -s {V} {F}/VantyxAudioEditor_un_asa.exe"},
    {"a link to their folder", "mkdir -m 777 {F}.theirs && ln -s {F}.theirs {F}"},
    {"a plain file", "echo x > {F}"},
};

// Runs a whole chain in `root`: a recorded old version removed through its
// uninstaller (copied into the private folder), then a package downloaded and
// run. The codes of its events; the last is the chain's end.
std::vector<int32_t> RunChainWithRemoval(const fs::path& root) {
    // Both the package and the old uninstaller are scripts that print State=Success, so any
    // failure in the chain comes from where files are placed. Also, the chain waits for success or
    // for any of the four failure codes.
    const fs::path package = testsupport::WriteScriptPackage(root / "package.exe", "echo State=Success");
    const fs::path uninstaller = root / "old" / "uninst.ep";
    testsupport::WriteFile(uninstaller, "#!/bin/sh\necho State=Success\n");
    testsupport::DownloadService service(package);
    EventRecorder recorder;
    {
        CDownloadInstaller orchestrator(recorder.Callback(), "", "", "", true, true, true);
        orchestrator.SetInstallParams(service.Url(), uninstaller.parent_path().string(),
                                      uninstaller.string(), (root / "Vantyx").string(), true, true,
                                      false, false, "");
        orchestrator.Start();
        EXPECT_TRUE(recorder.WaitFor(
            {IST_CODE_SUCCESS, IST_CODE_FAIL, DL_CODE_FAIL, UNIST_CODE_FAIL, UNIST_CODE_ERROR}));
    }
    // Makes sure no download is still running before the codes are read and the caller's folders
    // are reused.
    WaitForDownloaders();
    std::vector<int32_t> codes = recorder.Codes();
    // Adds a 0 so that back() is defined even if no event arrived.
    if (codes.empty()) codes.push_back(0);
    return codes;
}

// Replaces every {F} with the folder and every {V} with the victim path, searching again from the
// start after each replacement.
std::string Substituted(std::string script, const fs::path& folder, const fs::path& victim) {
    for (const auto& [mark, text] : {std::pair{std::string("{F}"), folder.string()},
                                     std::pair{std::string("{V}"), victim.string()}}) {
        for (size_t at; (at = script.find(mark)) != std::string::npos;) {
            script.replace(at, mark.size(), text);
        }
    }
    return script;
}

// For each plant, the copy must still be made, must not be inside the planted path, and must match
// its source byte for byte. The victim must stay intact. Then the copy's folder and the
// neighbour's plants are removed, so the next plant starts clean.
TEST_F(NeighbourTest, TheUninstallerCopyNeverGoesWhereTheyPlanted) {
    const fs::path source = testsupport::NewFolder("old") / "uninst.ep";
    testsupport::WriteFile(source, "#!/bin/sh\necho State=Success\n");
    const fs::path planted = OurFolderName(kTempName);
    for (const auto& [what, plant] : kPlants) {
        SCOPED_TRACE(what);
        Neighbour(Substituted(plant, planted, victim_));
        const std::string copy = CopyUninstaller(source.string());
        ASSERT_FALSE(copy.empty());
        EXPECT_FALSE(copy.starts_with(planted.string() + "/")) << copy;
        EXPECT_EQ(testsupport::ReadFile(copy), testsupport::ReadFile(source));
        ExpectVictimUntouched();
        fs::remove_all(fs::path(copy).parent_path());
        Neighbour("rm -rf " + planted.string() + " " + planted.string() + ".theirs");
    }
}

// A plain file planted at the temporary folder's name must not stop the removal:
// UNIST_CODE_SUCCESS must appear, and the chain must end in IST_CODE_SUCCESS.
TEST_F(NeighbourTest, APlantedFileBlocksNoRemoval) {
    Neighbour("echo x > " + OurFolderName(kTempName).string());
    const std::vector<int32_t> codes = RunChainWithRemoval(testsupport::NewFolder("chain"));
    EXPECT_NE(std::find(codes.begin(), codes.end(), UNIST_CODE_SUCCESS), codes.end());
    EXPECT_EQ(codes.back(), IST_CODE_SUCCESS);
}

TEST_F(NeighbourTest, TheyCannotHoldOrPlantOurLock) {
    // The full lock name is the class's prefix plus the suffix, matching what
    // NamedMutex("VantyxAudioEditor") uses.
    const std::string lockName = std::string(Utils::NamedMutex::kNamePrefix) + "VantyxAudioEditor";
    // A lock file of theirs that they hold.
    const fs::path theirs = shared_ / "theirs.lock";
    testsupport::BackgroundProcess holder(
        {"/usr/bin/setpriv", std::string("--reuid=") + kNeighbour,
         std::string("--regid=") + kNeighbour, "--init-groups", "/bin/sh", "-c",
         "exec 9>" + theirs.string() + " && flock 9 && echo held && exec sleep 600"});
    // The neighbour holds a flock on their own file, so ending up on that file would make Acquire
    // fail.
    ASSERT_TRUE(holder.WaitForOutput("held")) << holder.Err();

    const fs::path planted = OurFolderName(lockName);
    // A flat "/tmp/<name>.<euid>.lock" path, planted as a link to the neighbour's held file.
    const fs::path oldPlace = "/tmp/" + lockName + "." + std::to_string(::geteuid()) + ".lock";
    const std::string plants[] = {
        "ln -s " + theirs.string() + " " + oldPlace.string(),
        "mkdir -m 755 {F} && ln " + theirs.string() + " {F}/lock",
        "mkdir -m 755 {F}.theirs && ln -s " + theirs.string() +
            " {F}.theirs/lock && ln -s {F}.theirs {F}",
    };
    for (const std::string& plant : plants) {
        SCOPED_TRACE(plant);
        Neighbour(Substituted(plant, planted, victim_));
        Utils::NamedMutex mutex("VantyxAudioEditor");
        mutex.Acquire();
        // Acquiring must succeed despite each plant, so the lock never lands on the neighbour's
        // held file.
        EXPECT_TRUE(mutex.IsHeld());
        // In a folder of ours, a file of ours.
        const std::string path = platform::NamedLock::LockFilePath(lockName);
        // lstat reports a link itself rather than its target, so both the lock file and its folder
        // must really be owned by this user.
        for (const fs::path& mine : {fs::path(path), fs::path(path).parent_path()}) {
            struct stat info {};
            ASSERT_EQ(::lstat(mine.c_str(), &info), 0) << mine;
            EXPECT_EQ(info.st_uid, ::geteuid()) << mine;
        }
        mutex.Release();
        // Removes this user's lock folder so the next plant meets the same starting state.
        fs::remove_all(fs::path(path).parent_path());
        Neighbour("rm -rf " + planted.string() + " " + planted.string() + ".theirs " +
                  oldPlace.string());
    }
}

// Needs no second account: a link at the copy's place, however it came there.
TEST(UninstallerCopyTest, ALinkAtItsPlaceLeavesItsTargetUntouched) {
    // Runs without root: a symlink to a 0644 file is placed at the copy's path in the private
    // temporary folder before the chain runs. The chain must still succeed, the target's content
    // and mode must not change, and afterwards no symlink may remain at that path.
    const fs::path root = testsupport::NewFolder("chain");
    const fs::path victim = root / "victim.txt";
    testsupport::WriteFile(victim, "keep me");
    fs::permissions(victim, fs::perms(0644));
    ASSERT_FALSE(GetPrivateTempDir().empty());
    fs::create_symlink(victim, GetPrivateTempDir() + kUninstallerCopyName);

    EXPECT_EQ(RunChainWithRemoval(root).back(), IST_CODE_SUCCESS);
    EXPECT_EQ(testsupport::ReadFile(victim), "keep me");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::is_symlink(GetPrivateTempDir() + kUninstallerCopyName));
}

}  // namespace
