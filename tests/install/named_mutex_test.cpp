/*
 * Tests Utils::NamedMutex, where one name suffix is one lock across objects and processes. Acquire
 * returns whether or not it got the lock, and IsHeld reports the outcome. On POSIX the lock is a
 * file whose path platform::NamedLock::LockFilePath derives from XDG_RUNTIME_DIR or, without it,
 * from TMPDIR and the effective user id. The cross-process test launches this same test binary
 * (SELF_PATH), filtered to a child test that takes the lock and reports "held" or "refused" on
 * standard output. Environment variables carry the parent's runtime folder to the child.
 */
#include "install/named_mutex.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "install/child_process.h"
#include "support/environment.h"
#include "support/test_folder.h"

namespace {

// The suffix shared by the parent and the child process, so both name the same lock.
constexpr const char* kSuffix = "VantyxAudioEditor";

TEST(NamedMutex, OneHolderAtATime) {
    Utils::NamedMutex first(kSuffix);
    Utils::NamedMutex second(kSuffix);
    Utils::NamedMutex other("another");
    first.Acquire();
    EXPECT_TRUE(first.IsHeld());
    first.Acquire();  // a no-op for the holder
    EXPECT_TRUE(first.IsHeld());
    // A second object in the same process is refused while the first holds the lock, and Acquire
    // returns instead of waiting.
    second.Acquire();
    EXPECT_FALSE(second.IsHeld());
    // A different suffix is a separate lock, free even while the first is held.
    other.Acquire();
    EXPECT_TRUE(other.IsHeld());
    first.Release();
    second.Acquire();
    EXPECT_TRUE(second.IsHeld());
}

#ifndef _WIN32
// A lock file is the POSIX form of the mutex.
TEST(NamedMutex, LockFileLivesInAPrivateFolder) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // With XDG_RUNTIME_DIR set, the path is "<runtime>/<name>.lock".
    EXPECT_EQ(platform::NamedLock::LockFilePath("D1A547DB89C0BC61_x"),
              runtime + "/D1A547DB89C0BC61_x.lock");
    testsupport::UnsetVariable("XDG_RUNTIME_DIR");
    // Without it, "a/b" becomes "$TMPDIR/a_b.<euid>/lock": the slash turns into an underscore, and
    // the file sits in a per-user folder.
    EXPECT_EQ(platform::NamedLock::LockFilePath("a/b"),
              std::string(std::getenv("TMPDIR")) + "/a_b." + std::to_string(::geteuid()) + "/lock");
    testsupport::SetVariable("XDG_RUNTIME_DIR", runtime);
}
#endif

// Holds the mutex in a process of its own until it is killed.
TEST(NamedMutexChild, HoldUntilKilled) {
    // Takes the parent's runtime folder so the child computes the same lock path.
    testsupport::SetVariable("XDG_RUNTIME_DIR", std::getenv("PARENT_RUNTIME_DIR"));
    Utils::NamedMutex mutex(kSuffix);
    mutex.Acquire();
    std::cout << (mutex.IsHeld() ? "held" : "refused") << std::endl;
    // Stays alive, holding the lock, until the parent ends it.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(NamedMutex, AnotherProcessHoldsItUntilItDies) {
    testsupport::SetVariable("PARENT_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR"));
    testsupport::SetVariable(testsupport::kChildMarker, "1");
    ChildProcess holder;
    holder.Start(SELF_PATH, " --gtest_filter=NamedMutexChild.HoldUntilKilled");
    std::string out;
    // Reads in 100-unit waits until the child prints either word, or stops if its output ends
    // first.
    while (out.find("held") == std::string::npos && out.find("refused") == std::string::npos) {
        std::string chunk;
        if (holder.ReadOutput(chunk, 100) == ChildProcess::Output::Ended) break;
        out += chunk;
    }
    ASSERT_NE(out.find("held"), std::string::npos) << out;

    Utils::NamedMutex mine(kSuffix);
    mine.Acquire();
    EXPECT_FALSE(mine.IsHeld());

    // Once the holder has been ended and waited for, the lock is free again without any Release
    // call.
    holder.EndGroup(platform::GroupEnd::Now);
    holder.Wait();
    mine.Acquire();
    EXPECT_TRUE(mine.IsHeld());
}

}  // namespace
