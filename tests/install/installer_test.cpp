#include "install/installer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "app/installer_config.h"
#include "event_recorder.h"
#include "fixture_program.h"
#include "support/environment.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

// The text the installer attaches to IST_CODE_FAIL when a package reports State=Fail, as the parse
// and run cases expect it.
const std::string kFailText = "安装包安装失败";

// One set of setter inputs with the exact string BuildCommandLine must give; instCmd goes into the
// shared config rather than the installer.
struct CommandLineCase {
    std::string installDir;
    bool desktop, quickLaunch, adminAct, authorizationAct;
    std::string language;
    std::string instCmd;
    std::string expected;
};

// The expected strings fix the order: package, /S, -console, -version, -adminact,
// -authorizationact, -dsc, -ssc, then -inslang only for a non-empty language, then the config's
// extra text verbatim, then -instdir and /D= only for a non-empty folder. In the second case the
// folder is empty, so the line ends at "-channel=7". -instdir is quoted but /D= is not, even with
// a blank, as "/D=/opt/Vantyx Audio" shows.
TEST(InstallerCommandLine, IsAssembledInItsFixedOrder) {
    const std::string pkg = "\"/tmp/x y/__Package_VantyxAudioEditor.exe\"";
    const std::string head = pkg + " /S -console=show -version=1.0.0";
    const CommandLineCase cases[] = {
        {"/opt/Vantyx Audio", true, false, true, false, "", "",
         head + " -adminact=true -authorizationact=false -dsc=true -ssc=false"
                " -instdir=\"/opt/Vantyx Audio\" /D=/opt/Vantyx Audio"},
        {"", false, true, false, true, "zh-CN", "-channel=7",
         head + " -adminact=false -authorizationact=true -dsc=false -ssc=true"
                " -inslang=\"zh-CN\" -channel=7"},
        {"/d", true, true, true, true, "en", "-a -b",
         head + " -adminact=true -authorizationact=true -dsc=true -ssc=true -inslang=\"en\""
                " -a -b -instdir=\"/d\" /D=/d"},
    };
    for (const CommandLineCase& c : cases) {
        // The config is shared, so each case sets its own extra text before building the
        // installer, and the text is cleared after the loop so later tests get none.
        InstallerConfig().m_InstCmd = c.instCmd;
        // The folder passed here is replaced by SetInstallDir, so "ignored" never appears in any
        // expected string.
        CInstaller installer(nullptr, pkg, "ignored", false, false, false);
        installer.SetInstallDir(c.installDir);
        installer.SetCreateDesktopShortcut(c.desktop);
        installer.SetCreateQuickLaunch(c.quickLaunch);
        installer.SetAdminAct(c.adminAct);
        installer.SetAuthorizationAct(c.authorizationAct);
        installer.SetLanguageCode(c.language);
        EXPECT_EQ(installer.BuildCommandLine(), c.expected);
    }
    InstallerConfig().m_InstCmd.clear();
}

// With constructor flags (true, false, false) the result shows -dsc=true, -ssc=false and
// -adminact=false, while -authorizationact is true without any setter.
TEST(InstallerCommandLine, ConstructorFlagsAndDefaults) {
    CInstaller installer(nullptr, "\"/p\"", "/dir", true, false, false);
    // The elevated flag starts true and no language is sent.
    EXPECT_EQ(installer.BuildCommandLine(),
              "\"/p\" /S -console=show -version=1.0.0 -adminact=false -authorizationact=true"
              " -dsc=true -ssc=false -instdir=\"/dir\" /D=/dir");
}

// A folder of 1501 characters must appear whole at the end, so BuildCommandLine sets no length
// limit on it.
TEST(InstallerCommandLine, LongFoldersAreNeverCut) {
    const std::string folder = "/" + std::string(1500, 'f');
    CInstaller installer(nullptr, "\"/p\"", folder, true, true, true);
    EXPECT_TRUE(installer.BuildCommandLine().ends_with(" /D=" + folder));
}

// A chunk of status text, the events Parse must raise for it in order, and the value Parse must
// return.
struct ParseCase {
    std::string chunk;
    std::vector<RecordedEvent> events;
    int result;
};

// Keys are matched case-sensitively and only at the start of a line, so " Message=" and "message="
// raise nothing. State values are trimmed, and only exactly "Success" (result 1) and "Fail"
// (result 1000, fail text) count. Error= gives IST_CODE_FAIL with value 1000 and result 1000.
// TopShowDetention=-1 comes out as 4294967295, the 32-bit unsigned wrap. Only the key spelled
// FinsihCloseDetention is recognised. StartupStyle maps NonStartup, AutoStartup and UserStartup to
// 0, 1 and 2, and anything else to 0.
TEST(InstallerParse, EachKeyRaisesItsEvent) {
    // One byte over the Message limit: a 772-byte value is raised as an empty text, not cut short.
    const std::string longValue(772, 'v');
    // The largest Message value that is kept whole, 771 bytes.
    const std::string limitValue(771, 'v');
    const ParseCase cases[] = {
        {"Progress=0.5\n", {{IST_CODE_PROGRESS, 0.5, ""}}, 0},
        {"Progress= 0.25xyz", {{IST_CODE_PROGRESS, 0.25, ""}}, 0},
        {"Progress=abc", {{IST_CODE_PROGRESS, 0, ""}}, 0},
        {"InstPath=/opt/V A\r\n", {{IST_INFO_INSTPATH, 0, "/opt/V A\r"}}, 0},
        {"State=Success\n", {{IST_CODE_SUCCESS, 0, ""}}, 1},
        {"State=  Fail \r\n", {{IST_CODE_FAIL, 0, kFailText}}, 1000},
        {"State=Done\n", {}, 0},
        {"State=success\n", {}, 0},
        {"InstallVersion=1.2.3\n", {}, 0},
        {"ExePath=/opt/V/zoviruzarivodo.exe",
         {{IST_INFO_EXEPATH, 0, "/opt/V/zoviruzarivodo.exe"}},
         0},
        {"StartExe=/a", {{IST_INFO_EXEPATH, 0, "/a"}}, 0},
        {"UninstExePath=/u1", {{IST_INFO_UNINSTEXE, 0, "/u1"}}, 0},
        {"UninstExe=/u2", {{IST_INFO_UNINSTEXE, 0, "/u2"}}, 0},
        {"UninstEp=/opt/V/uninst.ep", {{IST_INFO_UNINSTEP, 0, "/opt/V/uninst.ep"}}, 0},
        {"Error=磁盘已满\n", {{IST_CODE_FAIL, 1000, "磁盘已满"}}, 1000},
        {"TopShowDetention=-1\n", {{IST_INFO_TOPSHOW, 4294967295.0, ""}}, 0},
        {"TopShowDetention=x", {{IST_INFO_TOPSHOW, 0, ""}}, 0},
        {"FinsihCloseDetention= 30s", {{IST_INFO_FINISHCLOSE, 30, ""}}, 0},
        {"FinishCloseDetention=30", {}, 0},
        {"StartUrl=https://example.test/a?b=c",
         {{IST_INFO_STARTURL, 0, "https://example.test/a?b=c"}},
         0},
        {"StartupStyle=NonStartup", {{IST_INFO_STARTUPSTYLE, 0, ""}}, 0},
        {"StartupStyle= AutoStartup\r", {{IST_INFO_STARTUPSTYLE, 1, ""}}, 0},
        {"StartupStyle=UserStartup", {{IST_INFO_STARTUPSTYLE, 2, ""}}, 0},
        {"StartupStyle=Later", {{IST_INFO_STARTUPSTYLE, 0, ""}}, 0},
        {"Message=你好", {{IST_INFO_MESSAGE, 0, "你好"}}, 0},
        {"Message=", {{IST_INFO_MESSAGE, 0, ""}}, 0},
        {"Message=" + limitValue, {{IST_INFO_MESSAGE, 0, limitValue}}, 0},
        {"Message=" + longValue, {{IST_INFO_MESSAGE, 0, ""}}, 0},
        {" Message=indented\nmessage=lower\nUnknown=1\n\n\n", {}, 0},
        // The last final line decides; lines after it are still parsed.
        {"State=Success\nMessage=bye\n",
         {{IST_CODE_SUCCESS, 0, ""}, {IST_INFO_MESSAGE, 0, "bye"}},
         1},
        {"Error=e\nState=Success\n", {{IST_CODE_FAIL, 1000, "e"}, {IST_CODE_SUCCESS, 0, ""}}, 1},
    };
    // A fresh installer and recorder for each case, so no code page or earlier verdict carries
    // over.
    for (const ParseCase& c : cases) {
        EventRecorder recorder;
        CInstaller installer(recorder.Callback(), "\"/p\"", "", true, true, true);
        // Progress reads a leading number after blanks and ignores what follows, so " 0.25xyz"
        // gives 0.25 and "abc" gives 0. InstPath keeps a trailing \r because only \n ends a line.
        EXPECT_EQ(installer.Parse(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(recorder.Events(), c.events) << c.chunk;
    }
}

// Encode reads a leading integer (" -5x" gives -5). UTF8 is accepted only in that spelling,
// trimmed, and maps to 65001. ACP, utf8, GBK and a number too large for int32 all give 0.
TEST(InstallerParse, EncodeChoosesTheCodePage) {
    const std::pair<std::string, int32_t> cases[] = {
        {"Encode=936", 936},       {"Encode= UTF8 \r", 65001}, {"Encode=ACP", 0},
        {"Encode=utf8", 0},        {"Encode=GBK", 0},          {"Encode= -5x", -5},
        {"Encode=99999999999", 0}, {"Encode=65001", 65001},
    };
    for (const auto& [line, codePage] : cases) {
        EventRecorder recorder;
        CInstaller installer(recorder.Callback(), "\"/p\"", "", true, true, true);
        // A first chunk sets page 1200, so each case shows that its own line replaces it; a value
        // that is not understood resets the page to 0 rather than keeping 1200.
        installer.Parse("Encode=1200\n");
        EXPECT_EQ(installer.Parse(line), 0);
        EXPECT_EQ(installer.CodePage(), codePage) << line;
        // Encode changes state only and never raises an event.
        EXPECT_TRUE(recorder.Events().empty());
    }
}

// Runs the stand-in package with the given steps to its end.
class InstallerRun : public ::testing::Test {
protected:
    std::vector<RecordedEvent> RunPackage(const std::string& steps,
                                          const std::string& installDir = "/target dir") {
        const std::filesystem::path folder = testsupport::NewFolder("package dir");
        const std::filesystem::path package = folder / "__Package_VantyxAudioEditor.exe";
        PlaceFixtureProgram(package);
        argsFile_ = folder / "args.txt";
        testsupport::SetVariable("FIXTURE_STEPS", steps);
        testsupport::SetVariable("FIXTURE_ARGS", argsFile_);
        EventRecorder recorder;
        {
            CInstaller installer(recorder.Callback(), "\"" + package.string() + "\"", installDir,
                                 true, false, true);
            installer.Start();
        }  // waits for the run
        return recorder.Events();
    }

    std::vector<std::string> Arguments() const {
        std::vector<std::string> args;
        std::ifstream in(argsFile_);
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    // Set by the latest RunPackage; Arguments reads this path, so it must follow that run.
    std::filesystem::path argsFile_;
};

// Every Start raises these two first, even when the package cannot be launched.
const RecordedEvent kStart{IST_CODE_START, 0, ""};
const RecordedEvent kProgress0{IST_CODE_PROGRESS, 0, ""};

struct RunCase {
    const char* name;
    std::string steps;
    std::vector<RecordedEvent> events;
};

// Ending without a final line counts as success with value 1, even with exit code 3, while
// State=Success gives value 0. Once a final line is seen, later output raises nothing: the Fail
// after the Success, the flood and Error=late in the later cases. Lines split across chunks still
// come out one event each. A flood on standard error does not hold up reading standard output.
TEST_F(InstallerRun, StatusLinesBecomeEvents) {
    const RunCase cases[] = {
        {"silent end counts as success", "exit 3", {kStart, kProgress0, {IST_CODE_SUCCESS, 1, ""}}},
        {"progress only",
         "out Progress=0.25\\n\npause\nout Progress=0.5\\nProgress=0.75\\n",
         {kStart,
          kProgress0,
          {IST_CODE_PROGRESS, 0.25, ""},
          {IST_CODE_PROGRESS, 0.5, ""},
          {IST_CODE_PROGRESS, 0.75, ""},
          {IST_CODE_SUCCESS, 1, ""}}},
        {"success then message in one chunk",
         "out InstPath=/opt/V\\nState=Success\\nMessage=done\\n\npause\nout State=Fail\\n",
         {kStart,
          kProgress0,
          {IST_INFO_INSTPATH, 0, "/opt/V"},
          {IST_CODE_SUCCESS, 0, ""},
          {IST_INFO_MESSAGE, 0, "done"}}},
        {"failure state", "out State=Fail\\n", {kStart, kProgress0, {IST_CODE_FAIL, 0, kFailText}}},
        {"error line then exit",
         "out Progress=0.5\\n\npause\nout Error=no space left\\n",
         {kStart,
          kProgress0,
          {IST_CODE_PROGRESS, 0.5, ""},
          {IST_CODE_FAIL, 1000, "no space left"}}},
        {"standard error flooded",
         "err-flood 300000\nout State=Success\\n",
         {kStart, kProgress0, {IST_CODE_SUCCESS, 0, ""}}},
        {"writes on after its final line",
         "out State=Success\\n\npause\nout-flood 300000\nout Error=late\\n",
         {kStart, kProgress0, {IST_CODE_SUCCESS, 0, ""}}},
        {"final line right before the end",
         "out StartUrl=u\\nState=Success\\n\nexit 0",
         {kStart, kProgress0, {IST_INFO_STARTURL, 0, "u"}, {IST_CODE_SUCCESS, 0, ""}}},
    };
    // RunPackage blocks until the run ends, so each case's events are complete before comparing.
    for (const RunCase& c : cases) {
        EXPECT_EQ(RunPackage(c.steps), c.events) << c.name;
    }
}

// Killed before any final line, the run fails with value 2, and the text names the signal:
// "SIGKILL" for KILL.
TEST_F(InstallerRun, DeathBySignalWithoutFinalLineIsAFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "no signals on Windows: a program there ends with an exit code";
#endif
    const std::vector<RecordedEvent> events = RunPackage("out Progress=0.5\\n\npause\nkill KILL");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], (RecordedEvent{IST_CODE_PROGRESS, 0.5, ""}));
    EXPECT_EQ(events[3].code, IST_CODE_FAIL);
    EXPECT_EQ(events[3].value, 2);
    EXPECT_NE(events[3].text.find("SIGKILL"), std::string::npos) << events[3].text;
}

// A signal after State=Success changes nothing; the success already reported stands as the
// verdict.
TEST_F(InstallerRun, DeathBySignalAfterTheFinalLineKeepsItsVerdict) {
#ifdef _WIN32
    GTEST_SKIP() << "no signals on Windows: a program there ends with an exit code";
#endif
    EXPECT_EQ(RunPackage("out State=Success\\n\npause\nkill TERM"),
              (std::vector<RecordedEvent>{kStart, kProgress0, {IST_CODE_SUCCESS, 0, ""}}));
}

// The middle chunk holds both Encode=UTF8 and the GBK bytes for "中", yet decodes them as GBK,
// because a new page applies only from the next chunk.
TEST_F(InstallerRun, EncodeSwitchesTheFollowingChunks) {
    // "中文" in GBK, then "完成" in UTF-8; each after the chunk that chose its code page.
    const std::vector<RecordedEvent> events = RunPackage(
        "out Encode=936\\n\npause\nout Message=\\326\\320\\316\\304\\n\npause\n"
        "out Encode=UTF8\\nMessage=\\326\\320\\n\npause\nout "
        "Message=\\345\\256\\214\\346\\210\\220\\n");
    EXPECT_EQ(events, (std::vector<RecordedEvent>{kStart,
                                                  kProgress0,
                                                  {IST_INFO_MESSAGE, 0, "中文"},
                                                  {IST_INFO_MESSAGE, 0, "中"},
                                                  {IST_INFO_MESSAGE, 0, "完成"},
                                                  {IST_CODE_SUCCESS, 1, ""}}));
}

// Each of the two bytes 0xFF and 0xFE becomes its own U+FFFD (EF BF BD), and the following message
// decodes normally.
TEST_F(InstallerRun, UndecodableBytesCostOnlyThemselves) {
    EXPECT_EQ(
        RunPackage(testsupport::InUtf8("out Message=\\377\\376\\n\npause\nout Message=ok\\n")),
        (std::vector<RecordedEvent>{kStart,
                                    kProgress0,
                                    {IST_INFO_MESSAGE, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                    {IST_INFO_MESSAGE, 0, "ok"},
                                    {IST_CODE_SUCCESS, 1, ""}}));
}

// The expected list shows -instdir arriving without its quotes, and the trailing two blanks and
// the 1200-character part kept.
TEST_F(InstallerRun, PackageGetsItsArgumentsAndIsMadeExecutable) {
    // Runs of blanks and text beyond ASCII reach the package whole through "/D=".
    const std::string folders[] = {"/install  root /" + std::string(1200, 'x') + "  ",
                                   "/安装 目录/Vantyx 音频"};
    for (const std::string& folder : folders) {
        EXPECT_EQ(RunPackage("out State=Success\\n", folder).back(),
                  (RecordedEvent{IST_CODE_SUCCESS, 0, ""}));
        EXPECT_EQ(Arguments(),
                  (std::vector<std::string>{"/S", "-console=show", "-version=1.0.0",
                                            "-adminact=true", "-authorizationact=true", "-dsc=true",
                                            "-ssc=false", "-instdir=" + folder, "/D=" + folder}));
    }
}

// A package path that does not exist still gives the two opening events, then IST_CODE_FAIL with
// value 2 and no text.
TEST(InstallerStart, AMissingPackageCannotBeStarted) {
    EventRecorder recorder;
    {
        CInstaller installer(
            recorder.Callback(),
            "\"" + (testsupport::NewFolder("none") / "missing.exe").string() + "\"", "/d", true,
            true, true);
        installer.Start();
    }
    EXPECT_EQ(recorder.Events(),
              (std::vector<RecordedEvent>{kStart, kProgress0, {IST_CODE_FAIL, 2, ""}}));
}

// The two runs' events must not interleave: the second Start's events follow all of the first
// run's, including its final success. FIXTURE_ARGS is unset so that a path left by an earlier
// RunPackage in this process is not used.
TEST_F(InstallerRun, ASecondStartWaitsForTheFirstRun) {
    const std::filesystem::path folder = testsupport::NewFolder("twice");
    const std::filesystem::path package = folder / "pkg.exe";
    PlaceFixtureProgram(package);
    testsupport::SetVariable("FIXTURE_STEPS", "pause\nout Progress=0.5\\n");
    testsupport::UnsetVariable("FIXTURE_ARGS");
    EventRecorder recorder;
    {
        CInstaller installer(recorder.Callback(), "\"" + package.string() + "\"", "", true, true,
                             true);
        installer.Start();
        installer.Start();
    }
    const std::vector<RecordedEvent> one = {
        kStart, kProgress0, {IST_CODE_PROGRESS, 0.5, ""}, {IST_CODE_SUCCESS, 1, ""}};
    std::vector<RecordedEvent> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(recorder.Events(), both);
}

}  // namespace
