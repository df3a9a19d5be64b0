// The Windows facilities of the platform layer, on the real system (Wine in
// the cross build's test run).

#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_contents.h"
#include "platform/file_system.h"
#include "platform/named_lock.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/process_info.h"
#include "platform/user_registry.h"
#include "platform/win32/wide_text.h"
#include "support/test_folder.h"

namespace {

// A key of this test process alone, removed when the test ends.
class RegistryTest : public testing::Test {
protected:
    // Each test must leave the user's registry as it found it, so the key is deleted and a read
    // afterwards has to miss.
    void TearDown() override {
        EXPECT_TRUE(platform::DeleteUserRegistryKey(key_));
        std::string value;
        EXPECT_FALSE(platform::ReadUserRegistryValue(key_, "InstallPath", value));
    }
    // The process id keeps concurrent runs of these tests from sharing a key.
    const std::string key_ =
        "Software\\TarvoSoft\\VantyxTest-" + std::to_string(platform::CurrentProcessId());
};

TEST_F(RegistryTest, ValuesRoundTripWithoutRegardToTheCaseOfTheirNames) {
    std::string value = "unchanged";
    // A miss returns false and leaves the output text as it was.
    EXPECT_FALSE(platform::ReadUserRegistryValue(key_, "InstallPath", value));
    EXPECT_EQ(value, "unchanged");

    // Non-ASCII text and a CR LF pair check that the value is stored and read back whole.
    const std::string path = "C:\\Program Files\\Vantyx音频剪辑软件\r\nsecond line";
    ASSERT_TRUE(platform::WriteUserRegistryValue(key_, "InstallPath", path));
    ASSERT_TRUE(platform::ReadUserRegistryValue(key_, "installpath", value));
    EXPECT_EQ(value, path);

    // A third spelling of the same name overwrites the one value, and the empty text is a value of
    // its own rather than a miss.
    ASSERT_TRUE(platform::WriteUserRegistryValue(key_, "INSTALLPATH", ""));
    ASSERT_TRUE(platform::ReadUserRegistryValue(key_, "InstallPath", value));
    EXPECT_EQ(value, "");
    // The location is the key below the hive's full name.
    EXPECT_EQ(platform::UserRegistryLocation(key_), "HKEY_CURRENT_USER\\" + key_);
}

TEST(NamedLockTest, OneHolderAtATimeUntilItLetsGo) {
    const std::string name = "VantyxTestLock-" + std::to_string(platform::CurrentProcessId());
    // Two lock objects in one process under one name, so each object counts as a holder of its
    // own.
    platform::NamedLock first(name), second(name);
    ASSERT_TRUE(first.TryAcquire());
    // Asking again while holding it succeeds.
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    first.Release();
    EXPECT_TRUE(second.TryAcquire());
    EXPECT_TRUE(second.Held());
}

TEST(FileContentsTest, ReplacingKeepsNoTemporaryFileBehind) {
    const auto folder = testsupport::NewFolder("replace");
    const std::string path = platform::PathToUtf8(folder) + "\\音频.ini";
    ASSERT_TRUE(platform::ReplaceFileContents(path, "old"));
    ASSERT_TRUE(platform::ReplaceFileContents(path, "new contents"));
    EXPECT_EQ(platform::ReadFileContents(path), "new contents");
    // "new contents" is 12 bytes, so the old, shorter contents are not left over at the end.
    EXPECT_EQ(platform::FileSize(path), 12);
    size_t files = 0;
    // The only entry in the folder may be the target file, so a temporary file used for the
    // replacement must be gone.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(platform::PathToUtf8(entry.path().filename()), "音频.ini");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// What a child started by SpawnProcess got, and how it ended.
struct ChildRun {
    std::string output;
    platform::ProcessExit exit;
};

// Runs this same test program again with a filter that picks one Win32ProcessChild test. The
// child's standard input comes from one pipe, and its standard output and error both go into the
// other; the function returns what the child wrote and how it ended.
ChildRun RunSelf(const std::string& test, const std::vector<std::string>& arguments,
                 const std::string& input, bool endNow = false) {
    std::vector<std::string> argv = {platform::ExecutablePath(),
                                     "--gtest_filter=Win32ProcessChild." + test};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    platform::PipeHandle inRead, inWrite, outRead, outWrite;
    EXPECT_TRUE(platform::CreatePipe(inRead, inWrite));
    EXPECT_TRUE(platform::CreatePipe(outRead, outWrite));
    std::string error;
    const platform::ProcessId child =
        platform::SpawnProcess(argv, {inRead, outWrite, outWrite}, &error);
    // The parent drops its copies of the child's ends; while the parent held a write end of the
    // output pipe, the read loop below would never see end of file.
    platform::ClosePipe(inRead);
    platform::ClosePipe(outWrite);
    EXPECT_NE(child, 0) << error;
    platform::WritePipe(inWrite, input.data(), input.size());
    // Closing the write end gives the child end of input, so its read loop can finish.
    platform::ClosePipe(inWrite);
    ChildRun run;
    // Ends the child before reading, so that reading stops when the child dies rather than after
    // its long sleep.
    if (endNow) platform::EndProcessGroup(child, platform::GroupEnd::Now);
    char buffer[4096];
    // Reads until ReadPipe returns 0 or less, that is until every write end is closed.
    for (long got; (got = platform::ReadPipe(outRead, buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<size_t>(got));
    }
    platform::ClosePipe(outRead);
    // Waiting comes after reading all the output, so a child that writes more than the pipe holds
    // is not left blocked.
    run.exit = platform::WaitProcessExit(child);
    return run;
}

// The text a child put between the markers.
std::string Marked(const std::string& output) {
    // The child's text sits among the test framework's own output, so this takes the first "<<"
    // and the last ">>". For "x<<ab>>y", begin is 1 and end is 5, which gives substr(3, 2) = "ab".
    // With no markers, the whole output is returned so that a failure shows it.
    const size_t begin = output.find("<<");
    const size_t end = output.rfind(">>");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return output;
    return output.substr(begin + 2, end - begin - 2);
}

TEST(SpawnProcessTest, ArgumentsArriveWholeAndTheFolderSwitchUnquoted) {
    const std::vector<std::string> arguments = {"two words", "a \"quoted\" word", "ends\\", "音频",
                                                "/D=C:\\Program Files\\Vantyx  x"};
    const ChildRun run = RunSelf("EchoesItsCommandLine", arguments, "from the parent");
    EXPECT_FALSE(run.exit.signalled);
    // The child leaves with _Exit(7), so 7 shows it ran to the end of its own code.
    EXPECT_EQ(run.exit.code, 7);
    const std::string line = Marked(run.output);
    // The switch takes the rest of the line as it stands, blanks included.
    EXPECT_TRUE(line.ends_with(" /D=C:\\Program Files\\Vantyx  x|from the parent")) << line;

    int count = 0;
    std::wstring commandLine;
    // The first call, with no buffer, returns the length needed in wide characters; the second
    // converts into a string of that length.
    commandLine.resize(static_cast<size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0)));
    ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                          commandLine.data(), static_cast<int>(commandLine.size()));
    // The child printed "command line|input"; cutting at the '|' keeps the command line alone.
    commandLine.resize(commandLine.find(L'|'));
    // The system's own splitting rules, applied to what the child received, show whether
    // SpawnProcess quoted each argument so that it comes back whole.
    wchar_t** parsed = ::CommandLineToArgvW(commandLine.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // The program, the filter, the arguments, and the switch split at its blanks into three.
    ASSERT_EQ(count, 2 + static_cast<int>(arguments.size() - 1) + 3);
    // Only the arguments before the switch are compared, because the switch comes back in three
    // pieces.
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        EXPECT_EQ(platform::win32::Narrow(parsed[2 + i]), arguments[i]);
    ::LocalFree(parsed);
}

TEST(SpawnProcessTest, EndingTheGroupNowReportsAForcedEnd) {
    const ChildRun run = RunSelf("WaitsForAMinute", {}, "", /*endNow=*/true);
    EXPECT_TRUE(run.exit.signalled);
    // A group ended at once counts as signalled, and SignalName gives that code the installer's
    // wording.
    EXPECT_EQ(platform::SignalName(run.exit.code), "ended by the installer");
}

TEST(SpawnProcessTest, AMissingProgramSaysWhy) {
    std::string error;
    // A failed start returns 0 and says why in the error text.
    EXPECT_EQ(platform::SpawnProcess({"C:\\no\\such\\program.exe"}, {}, &error), 0);
    EXPECT_FALSE(error.empty());
}

// Started by the tests above, never on their own.
TEST(Win32ProcessChild, EchoesItsCommandLine) {
    std::string input;
    char buffer[256];
    // Reads standard input until fread returns 0, which happens once the parent has closed its
    // write end.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
        input.append(buffer, got);
    }
    // The markers let the parent find this text among the framework's output.
    std::printf("<<%s|%s>>", platform::win32::Narrow(::GetCommandLineW()).c_str(), input.c_str());
    std::fflush(stdout);
    // _Exit leaves without the framework's report and without flushing stdio, hence the fflush
    // above; the exit code is then exactly 7.
    std::_Exit(7);
}

TEST(Win32ProcessChild, WaitsForAMinute) {
    ::Sleep(60000);
}

}  // namespace
