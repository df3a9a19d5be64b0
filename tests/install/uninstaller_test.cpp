/*
 * Checks CUninstaller, which builds a command line for an uninstaller program, runs it and turns
 * the key=value lines it prints into callback events. BuildCommandLine and Parse are tested
 * directly; Parse's return value and the events captured by EventRecorder are compared per chunk.
 * The UninstallerRun fixture places a fixture program that follows the steps in FIXTURE_STEPS and
 * writes its arguments to FIXTURE_ARGS. It then runs that program through Start to its end and
 * returns the recorded events. The Start cases cover a copy that is missing and a copy that cannot
 * be run.
 */
#include "install/uninstaller.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "event_recorder.h"
#include "fixture_program.h"
#include "install/account_probes.h"
#include "support/environment.h"
#include "support/test_folder.h"

namespace {

// Text that Parse reports for State=Fail.
const std::string kRemovalFailedText = "安装包卸载失败";

// Rebuilds the account switches at run time, so the expected command line holds under any account.
// adminact is true only when the console user is found and that user is an admin account;
// authorizationact follows the process token.
std::string AccountSwitches() {
    std::string user;
    const bool admin = Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
    return std::string(" -adminact=") + (admin ? "true" : "false") +
           " -authorizationact=" + (Utils::IsTokenAdmin() ? "true" : "false");
}

// Path and folder go in as given, blanks and all. An empty folder leaves the line ending in "_?=".
TEST(UninstallerCommandLine, PathAndFolderGoInUnquoted) {
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/my temp/VantyxAudioEditor_un_asa.exe", "/opt/Old Vantyx"},
        {"/t/u.exe", ""},
    };
    for (const auto& [path, folder] : cases) {
        CUninstaller uninstaller(nullptr, path, folder);
        EXPECT_EQ(uninstaller.BuildCommandLine(),
                  path + " /S" + AccountSwitches() + " -console=show _?=" + folder);
    }
}

// A folder of 1101 characters still ends the command line whole.
TEST(UninstallerCommandLine, LongPathsAreNeverCut) {
    const std::string folder = "/" + std::string(1100, 'o');
    CUninstaller uninstaller(nullptr, "/u.exe", folder);
    EXPECT_TRUE(uninstaller.BuildCommandLine().ends_with("_?=" + folder));
}

// One Parse input chunk, the events it should raise in order, and Parse's expected return value.
struct ParseCase {
    std::string chunk;
    std::vector<RecordedEvent> events;
    int result;
};

// Known keys are Progress, Error, State and Encode. Lines split at \n only, so "Error=...\r\n"
// keeps the \r in its text. A number that cannot be read gives progress 0. " Success " is trimmed
// and returns 1, while an error returns 1000. Unknown states and keys raise nothing and return 0.
// In the last case a later Error line both adds an event and turns the result to 1000.
TEST(UninstallerParse, OnlyFourKeysAreKnown) {
    const ParseCase cases[] = {
        {"Progress=0.5\n", {{UNIST_CODE_PROGRESS, 0.5, ""}}, 0},
        {"Progress=?", {{UNIST_CODE_PROGRESS, 0, ""}}, 0},
        {"Error=文件被占用\r\n", {{UNIST_CODE_ERROR, 0, "文件被占用\r"}}, 1000},
        {"State= Success \n", {{UNIST_CODE_SUCCESS, 0, ""}}, 1},
        {"State=Fail", {{UNIST_CODE_ERROR, 0, kRemovalFailedText}}, 1000},
        {"State=Other", {}, 0},
        {"Message=hi\nInstPath=/x\nStartUrl=u\n", {}, 0},
        {"State=Success\nError=late\n",
         {{UNIST_CODE_SUCCESS, 0, ""}, {UNIST_CODE_ERROR, 0, "late"}},
         1000},
    };
    for (const ParseCase& c : cases) {
        EventRecorder recorder;
        CUninstaller uninstaller(recorder.Callback(), "/u", "/o");
        EXPECT_EQ(uninstaller.Parse(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(recorder.Events(), c.events) << c.chunk;
    }
}

// Each case first sets UTF8 and then parses the line under test. UTF8 survives blanks and a \r as
// 65001, but any other value resets the code page to 0, so a later Encode line undoes an earlier
// one.
TEST(UninstallerParse, EncodeKnowsOnlyUtf8) {
    const std::pair<std::string, int32_t> cases[] = {
        {"Encode=UTF8", 65001}, {"Encode= UTF8\r", 65001}, {"Encode=936", 0}, {"Encode=ACP", 0}};
    for (const auto& [line, codePage] : cases) {
        CUninstaller uninstaller(nullptr, "/u", "/o");
        uninstaller.Parse("Encode=UTF8");
        uninstaller.Parse(line);
        EXPECT_EQ(uninstaller.CodePage(), codePage) << line;
    }
}

class UninstallerRun : public ::testing::Test {
protected:
    // Runs the stand-in uninstaller copy, placed in a temporary folder with a
    // blank in its name, to its end.
    std::vector<RecordedEvent> RunUninstaller(const std::string& steps,
                                              const std::string& oldFolder = "/opt/old dir") {
        // The folder name has a blank in it, so the run shows that an unquoted path with a space
        // still starts the program.
        const std::filesystem::path folder = testsupport::NewFolder("my temp");
        const std::filesystem::path copy = folder / "VantyxAudioEditor_un_asa.exe";
        PlaceFixtureProgram(copy);
        argsFile_ = folder / "args.txt";
        // Both variables are set before Start so the child sees them. The arguments file is kept
        // in argsFile_ for Arguments() to read afterwards.
        testsupport::SetVariable("FIXTURE_STEPS", steps);
        testsupport::SetVariable("FIXTURE_ARGS", argsFile_);
        EventRecorder recorder;
        {
            // The uninstaller is scoped to this block, so it is destroyed before the recorder's
            // events are read and returned.
            CUninstaller uninstaller(recorder.Callback(), copy.string(), oldFolder);
            uninstaller.Start();
        }
        return recorder.Events();
    }

    // Returns the child's arguments one per line, as the fixture program wrote them. The list is
    // empty if no run has written the file.
    std::vector<std::string> Arguments() const {
        std::vector<std::string> args;
        std::ifstream in(argsFile_);
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    std::filesystem::path argsFile_;
};

// The progress-0 event that a run records first, before any output of the started program.
const RecordedEvent kBegin{UNIST_CODE_PROGRESS, 0, ""};

struct RunCase {
    const char* name;
    std::string steps;
    std::vector<RecordedEvent> events;
};

// An end with no status line is reported as success carrying 1. An error after success is still
// read. Flooding standard error with 300000 bytes does not stall the reading of standard output.
// After Encode=UTF8, the error text's later bytes are decoded as UTF-8.
TEST_F(UninstallerRun, StatusLinesBecomeEvents) {
    const RunCase cases[] = {
        {"silent end", "exit 1", {kBegin, {UNIST_CODE_SUCCESS, 1, ""}}},
        {"progress then success",
         "out Progress=0.5\\n\npause\nout State=Success\\n",
         {kBegin, {UNIST_CODE_PROGRESS, 0.5, ""}, {UNIST_CODE_SUCCESS, 0, ""}}},
        {"success, then a later error is still read",
         "out State=Success\\n\npause\nout Error=still running\\n",
         {kBegin, {UNIST_CODE_SUCCESS, 0, ""}, {UNIST_CODE_ERROR, 0, "still running"}}},
        {"failure state", "out State=Fail\\n", {kBegin, {UNIST_CODE_ERROR, 0, kRemovalFailedText}}},
        {"standard error flooded",
         "err-flood 300000\nout State=Success\\n",
         {kBegin, {UNIST_CODE_SUCCESS, 0, ""}}},
        {"encode switches later chunks",
         "out Encode=UTF8\\n\npause\nout Error=\\345\\256\\214\\n",
         {kBegin, {UNIST_CODE_ERROR, 0, "完"}}},
    };
    for (const RunCase& c : cases) {
        EXPECT_EQ(RunUninstaller(c.steps), c.events) << c.name;
    }
}

// 300000 bytes of output between the success line and the last error only add progress events, and
// the final error still arrives last.
TEST_F(UninstallerRun, KeepsReadingAFloodUntilTheEnd) {
    const std::vector<RecordedEvent> events =
        RunUninstaller("out State=Success\\n\npause\nout-flood 300000\npause\nout Error=last\\n");
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[1], (RecordedEvent{UNIST_CODE_SUCCESS, 0, ""}));
    EXPECT_EQ(events.back(), (RecordedEvent{UNIST_CODE_ERROR, 0, "last"}));
    for (size_t i = 2; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].code, UNIST_CODE_PROGRESS);
    }
}

TEST_F(UninstallerRun, IsStartedByItsPathWithTheFolderLast) {
    // The arguments reach the child as five separate words, and the old folder stays one argument
    // despite its blank.
    EXPECT_EQ(RunUninstaller("out State=Success\\n").back(),
              (RecordedEvent{UNIST_CODE_SUCCESS, 0, ""}));
    std::string user;
    const bool admin = Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{
                  "/S", std::string("-adminact=") + (admin ? "true" : "false"),
                  std::string("-authorizationact=") + (Utils::IsTokenAdmin() ? "true" : "false"),
                  "-console=show", "_?=/opt/old dir"}));
}

// A program killed by SIGKILL with no final line gives one FAIL event with value 2 and text naming
// the signal.
TEST_F(UninstallerRun, DeathBySignalWithoutFinalLineIsAFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "no signals on Windows: a program there ends with an exit code";
#endif
    const std::vector<RecordedEvent> events = RunUninstaller("kill KILL");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], kBegin);
    EXPECT_EQ(events[1].code, UNIST_CODE_FAIL);
    EXPECT_EQ(events[1].value, 2);
    EXPECT_NE(events[1].text.find("SIGKILL"), std::string::npos);
}

// A copy that does not exist gives a single FAIL event with value 1. The progress-0 event is
// missing, which shows that no start was tried.
TEST(UninstallerStart, AMissingCopyIsReportedAndNothingRuns) {
    EventRecorder recorder;
    {
        CUninstaller uninstaller(recorder.Callback(),
                                 (testsupport::NewFolder("t") / "gone.exe").string(), "/o");
        uninstaller.Start();
    }
    EXPECT_EQ(recorder.Events(),
              (std::vector<RecordedEvent>{{UNIST_CODE_FAIL, 1, "可执行卸载文件不存在"}}));
}

// These bytes cannot be started as a program. The start itself fails after kBegin, giving FAIL
// with value 2 and empty text.
TEST(UninstallerStart, ACopyThatIsNoProgramCannotBeStarted) {
    const std::filesystem::path copy = testsupport::NewFolder("t") / "broken.exe";
    testsupport::WriteFile(copy, std::string("MZ\x90\0\3\0garbage", 14));
    EventRecorder recorder;
    {
        CUninstaller uninstaller(recorder.Callback(), copy.string(), "/o");
        uninstaller.Start();
    }
    EXPECT_EQ(recorder.Events(), (std::vector<RecordedEvent>{kBegin, {UNIST_CODE_FAIL, 2, ""}}));
}

}  // namespace
