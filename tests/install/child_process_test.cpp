#include "install/child_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "install/child_arguments.h"
#include "install/child_output_loop.h"
#include "install/find_process.h"
#include "install/utils_exception.h"
#include "support/environment.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

// Everything a child prints on its standard output, and how it ended.
struct Finished {
    std::string out;
    platform::ProcessExit exit;
};

Finished RunToEnd(ChildProcess& child) {
    Finished finished;
    finished.exit =
        FollowChildOutput(child, [&](std::string_view chunk) { finished.out += chunk; });
    return finished;
}

// The stand-in status program under a name in a fresh folder; it performs
// the steps in $FIXTURE_STEPS as it stands when a child starts.
std::filesystem::path StatusProgram(const std::string& folder,
                                    const std::string& name = "status-program.exe") {
    const std::filesystem::path program = testsupport::NewFolder(folder) / name;
    testsupport::PlaceStatusProgram(program);
    return program;
}

// Starts the stand-in status program with the steps.
void StartSteps(ChildProcess& child, const std::filesystem::path& program, const std::string& steps,
                const std::string& arguments = "") {
    testsupport::SetVariable("FIXTURE_STEPS", steps);
    child.Start(program.string(), arguments);
}

int OwnProcessId() {
#ifdef _WIN32
    return static_cast<int>(::GetCurrentProcessId());
#else
    return static_cast<int>(::getpid());
#endif
}

#ifndef _WIN32
// These start POSIX programs through /bin/sh.

TEST(ChildProcess, InheritsEnvironmentAndWorkingFolder) {
    const std::filesystem::path folder = testsupport::NewFolder("work dir");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    testsupport::SetVariable("CHILD_PROCESS_PROBE", "value with blanks");
    ChildProcess child;
    child.Start("/bin/sh -c \"printf '%s|%s' \\\"$CHILD_PROCESS_PROBE\\\" \\\"$(pwd)\\\"\"");
    const Finished finished = RunToEnd(child);
    std::filesystem::current_path(previous);
    EXPECT_EQ(finished.out, "value with blanks|" + folder.string());
    EXPECT_FALSE(finished.exit.signalled);
}

TEST(ChildProcess, StandardInputStaysOpenWhileTheChildRuns) {
    ChildProcess child;
    // cat ends at once when its input is at its end; timeout stops it otherwise.
    child.Start("/usr/bin/timeout 0.5 /bin/cat");
    const Finished finished = RunToEnd(child);
    EXPECT_FALSE(finished.exit.signalled);
    EXPECT_EQ(finished.exit.code, 124);
}

#endif

TEST(ChildProcess, OtherChildrenDoNotHoldItsPipesOpen) {
    const std::filesystem::path program = StatusProgram("programs");
    ChildProcess quick;  // its pipes exist before the long-lived child starts
    ChildProcess lasting;
    StartSteps(lasting, program, "linger");
    StartSteps(quick, program, "out hi\\n");
    std::string out, chunk;
    int looks = 0;
    ChildProcess::Output got;
    while ((got = quick.ReadOutput(chunk, 100)) != ChildProcess::Output::Ended && looks < 100) {
        out += chunk;
        ++looks;
    }
    // The end of its output shows long before the other child ends.
    EXPECT_EQ(got, ChildProcess::Output::Ended);
    EXPECT_EQ(out, "hi\n");
    lasting.EndGroup(platform::GroupEnd::Now);
    lasting.Wait();
    quick.Wait();
}

#ifndef _WIN32
// (Windows has no handle to wait for a child's end beside its pipes.)
// A child whose output something it started keeps open: a wait for its
// output ends when the child does, not when the wait's time is up (here far
// longer than a test may run), so a quiet child costs no frequent looks.
TEST(ChildProcess, AWaitForOutputEndsWithTheChild) {
    ChildProcess child;
    child.Start("/bin/sh -c \"sleep 600 & exit 3\"");
    ASSERT_TRUE(child.SeesEndWhileWaiting());
    std::string chunk;
    ChildProcess::Output got;
    while ((got = child.ReadOutput(chunk, 3600 * 1000)) == ChildProcess::Output::Chunk) {
    }
    EXPECT_EQ(got, ChildProcess::Output::Idle);
    ASSERT_TRUE(child.ExitStatus());
    EXPECT_EQ(child.ExitStatus()->code, 3);
    child.EndGroup(platform::GroupEnd::Now);  // the sleep, which holds the pipe
    child.Wait();
}

#endif

TEST(ChildProcess, ReportsExitCodes) {
    const std::filesystem::path program = StatusProgram("programs");
    const std::pair<std::string, int> cases[] = {{"exit 7", 7}, {"", 0}, {"exit 255", 255}};
    for (const auto& [steps, code] : cases) {
        ChildProcess child;
        StartSteps(child, program, steps);
        const Finished finished = RunToEnd(child);
        EXPECT_FALSE(finished.exit.signalled) << steps;
        EXPECT_EQ(finished.exit.code, code) << steps;
    }
}

#ifndef _WIN32
// Windows has no signals; a program ended by the installer is the platform
// suite's.
TEST(ChildProcess, ReportsSignals) {
    ChildProcess child;
    child.Start("/bin/sh -c \"kill -TERM $$\"");
    const Finished finished = RunToEnd(child);
    EXPECT_TRUE(finished.exit.signalled);
    EXPECT_EQ(finished.exit.code, SIGTERM);
    EXPECT_EQ(platform::SignalName(SIGKILL), "SIGKILL");
}
#endif

TEST(ChildProcess, OutputArrivesInChunksAndStandardErrorIsDrained) {
    ChildProcess child;
    StartSteps(child, StatusProgram("programs"), "err-flood 200000\nline-flood 5000");
    size_t chunks = 0, largest = 0;
    std::string out;
    FollowChildOutput(child, [&](std::string_view chunk) {
        ++chunks;
        largest = std::max(largest, chunk.size());
        out += chunk;
    });
    EXPECT_EQ(out, std::string(5000, 'x'));
    EXPECT_GE(chunks, 5u);
    EXPECT_LE(largest, ChildProcess::kChunkSize);
}

TEST(ChildProcess, AProgramPathWithBlanksIsNotSplit) {
    const std::filesystem::path program = StatusProgram("a b", "echo args.exe");
    const std::filesystem::path args = program.parent_path() / "args.txt";
    testsupport::SetVariable("FIXTURE_ARGS", args);
    ChildProcess child;
    StartSteps(child, program, "", " one \"two three\" fo\\\"ur");
    EXPECT_EQ(RunToEnd(child).exit.code, 0);
    testsupport::UnsetVariable("FIXTURE_ARGS");
    EXPECT_EQ(testsupport::ReadFile(args), "one\ntwo three\nfo\"ur\n");
#ifndef _WIN32
    EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
#endif
}

TEST(ChildArguments, TheLastFolderSwitchTakesTheRestAsItIs) {
    using Args = std::vector<std::string>;
    const std::pair<std::string, Args> cases[] = {
        {" /S -instdir=\"/a  b\" /D=/a  b", {"/S", "-instdir=/a  b", "/D=/a  b"}},
        {" /S -console=show _?=/opt/old  dir ", {"/S", "-console=show", "_?=/opt/old  dir "}},
        {" /D=\"/q\" \\\"x\\", {"/D=\"/q\" \\\"x\\"}},
        {" /D=/first /D=/second", {"/D=/first", "/D=/second"}},
        {" -a=\"x /D=y\" z", {"-a=x /D=y", "z"}},  // inside quotes: no switch
        {" a/D=x  _?b", {"a/D=x", "_?b"}},
        {" /S /D=", {"/S", "/D="}},
        {"/D=x  y", {"/D=x  y"}},
        {" /S  \"a b\"", {"/S", "a b"}},
        {"", {}},
    };
    for (const auto& [text, arguments] : cases) EXPECT_EQ(ChildArguments(text), arguments) << text;
}

#ifndef _WIN32
// Execute permissions and links are POSIX matters.
TEST(ChildProcess, ALinkIsNeverMadeExecutableThroughIt) {
    const std::filesystem::path folder = testsupport::NewFolder("link");
    const std::filesystem::path victim = folder / "victim.txt";
    testsupport::WriteFile(victim, "#!/bin/sh\necho ran\n");
    std::filesystem::permissions(victim, std::filesystem::perms(0644));
    std::filesystem::create_symlink(victim, folder / "program");
    ChildProcess child;
    EXPECT_THROW(child.Start((folder / "program").string(), ""), Utils::Exception);
    EXPECT_EQ(std::filesystem::status(victim).permissions(), std::filesystem::perms(0644));
}

#endif

TEST(ChildProcess, AProgramThatCannotStartThrows) {
    const std::filesystem::path missing = testsupport::NewFolder("m") / "missing";
    ChildProcess child;
    EXPECT_THROW(child.Start(missing.string()), Utils::Exception);
    EXPECT_THROW(child.Start(""), Utils::Exception);
}

// Waits until FindProcess gives what is wanted; processes start and die a
// moment after the calls that start and kill them.
platform::ProcessId FindProcessOnceItIs(const std::string& name,
                                        const std::function<bool(platform::ProcessId)>& wanted) {
    platform::ProcessId found = Utils::FindProcess(name);
    for (int look = 0; look < 500 && !wanted(found); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        found = Utils::FindProcess(name);
    }
    return found;
}

TEST(FindProcess, MatchesTheExecutableFileNameExactly) {
    // Names of our own, longer than the kernel's 15-byte process names, so
    // that programs of tests running beside this one cannot be mistaken.
    const std::string suffix = std::to_string(OwnProcessId()) + ".exe";
    const std::string name = "VantyxFindProcessProbe_" + suffix;
    const std::string others[] = {"vantyxfindprocessprobe_" + suffix, "VantyxFindProce",
                                  name.substr(1), name + "x", name.substr(0, name.size() - 1)};
    ChildProcess child;
#ifdef _WIN32
    StartSteps(child, StatusProgram("bin", name), "linger");
#else
    const std::filesystem::path program = testsupport::NewFolder("bin") / name;
    std::filesystem::copy_file("/bin/sleep", program);
    child.Start(program.string(), " 30");
#endif
    EXPECT_EQ(FindProcessOnceItIs(name, [](platform::ProcessId id) { return id != 0; }),
              child.Id());
    for (const std::string& other : others) EXPECT_EQ(Utils::FindProcess(other), 0) << other;
    child.EndGroup(platform::GroupEnd::Now);
    child.Wait();
    EXPECT_EQ(Utils::FindProcess(name), 0);
    EXPECT_EQ(Utils::FindProcess(""), 0);
}

#ifndef _WIN32
// Scripts run by an interpreter are a POSIX matter.
TEST(FindProcess, FindsRunningScriptsByTheirOwnName) {
    const std::filesystem::path folder = testsupport::NewFolder("scripts");
    struct Case {
        const char* how;
        std::string firstLine;
        std::string program;    // empty: the script itself
        std::string arguments;  // after the program; {} stands for the script's name
    } cases[] = {
        {"started directly", "#!/bin/sh", "", ""},
        {"through env", "#!/usr/bin/env sh", "", ""},
        {"by its interpreter, with options", "", "/bin/sh", " -e {}"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "VantyxFindProcessScript_" + std::to_string(::getpid()) + "_" +
                                 std::to_string(++number) + ".exe";
        const std::filesystem::path script = folder / name;
        testsupport::WriteFile(script, c.firstLine + "\nsleep 30\n");
        std::filesystem::permissions(script, std::filesystem::perms(0755));
        std::string arguments = c.arguments;
        if (const size_t at = arguments.find("{}"); at != std::string::npos) {
            arguments.replace(at, 2, name);
        }
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);  // a relative script path counts from here
        ChildProcess child;
        child.Start(c.program.empty() ? script.string() : c.program, arguments);
        std::filesystem::current_path(previous);

        EXPECT_EQ(FindProcessOnceItIs(name, [](platform::ProcessId id) { return id != 0; }),
                  child.Id())
            << c.how;
        EXPECT_EQ(Utils::FindProcess(name.substr(1)), 0) << c.how;
        child.EndGroup(platform::GroupEnd::Now);
        child.Wait();
        EXPECT_EQ(FindProcessOnceItIs(name, [](platform::ProcessId id) { return id == 0; }), 0)
            << c.how;
    }
}

#endif

}  // namespace
