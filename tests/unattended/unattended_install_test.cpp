// The whole installation end to end, without a window: the real installer
// program, the test download service, real setup packages and uninstallers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "install/find_process.h"
#include "platform/private_folder.h"
#include "records/install_record.h"
#include "support/background_process.h"
#include "support/download_service.h"
#include "support/refusing_port.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::DownloadService;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The name the downloaded package takes inside the target folder. Every test checks that it is
// gone once the installer ends, whether the run succeeded or failed.
constexpr const char* kPackageName = "__Package_VantyxAudioEditor.exe";
// What the demo package installs.
#ifdef _WIN32
constexpr const char* kDemoUninstaller = "uninst.exe";
#else
// Compared against the uninstaller path the install record holds after the demo is installed.
constexpr const char* kDemoUninstaller = "uninst.ep";
#endif

// A setup package that performs the steps, padded past the 1 MiB the
// download engine wants.
fs::path StepPackage(const std::string& name, const std::string& steps) {
    // Every package goes to the same "packages" name under NewFolder, so the file name given here
    // sets the name the package runs under.
    return testsupport::WriteStepPackage(testsupport::NewFolder("packages") / name, steps);
}

// A package that records its arguments and installs an uninstaller that
// records how it was started, then reports success. Each line of the log is
// "package" or "uninstaller", the program's path and its arguments, joined by "|".
fs::path RecordingPackage(const fs::path& log) {
    // A first install adds one "package" line. An install that replaces a recorded one adds an
    // "uninstaller" line and then a "package" line. The tests count lines on that basis.
    return StepPackage("recording.exe", "log " + log.string() +
                                            " package\n"
                                            "out Progress=0.5\\n\n"
                                            "install-uninstaller log " +
                                            log.string() +
                                            " uninstaller ; out State=Success\\n\n"
                                            "out State=Success\\n");
}

// A text that a regular expression matches as it stands.
std::string Literal(const std::string& text) {
    // Matches any one character with a meaning in ECMAScript regular expressions.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // "$&" puts the matched character back behind a backslash. For example, "a.b" becomes "a\.b",
    // so folder paths with dots or backslashes can be embedded in the expected patterns.
    return std::regex_replace(text, special, R"(\$&)");
}

// The installed uninstaller the install record names.
fs::path RecordedUninstaller() {
    // Reads the record the real installer left, so a test can overwrite that uninstaller with a
    // step package that fails.
    InstallRecord record;
    record.ReadInstallRecord();
    return record.m_RecordedUninstallerPath;
}

// Each test gets a fresh root from NewFolder. The target folder has a blank in two of its parts.
class UnattendedInstallTest : public testing::Test {
protected:
    testsupport::ProcessResult Install(const std::string& url, std::vector<std::string> options,
                                       const testsupport::ProcessOptions& process = {}) {
        // The program, silent mode and URL go in front, so each test lists only its own options.
        // The vector is a copy, so the caller's list is untouched.
        options.insert(options.begin(), {VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + url});
        return testsupport::RunProcess(options, process);
    }
    std::vector<std::string> LogLines(const fs::path& log) {
        std::vector<std::string> lines;
        std::ifstream in(log);
        // A log that was never written opens as a failed stream, and the result is then an empty
        // list.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path root_ = testsupport::NewFolder("install");
    fs::path folder_ = root_ / "Program Files" / "Vantyx Audio";
};

TEST_F(UnattendedInstallTest, InstallsTheDemoProduct) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    const auto result = Install(service.Url(), {"-installdir=" + folder_.string()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    for (const char* file : {"zoviruzarivodo.exe", kDemoUninstaller, "samples/vantyx-demo.wav"}) {
        EXPECT_TRUE(fs::exists(folder_ / file)) << file;
    }
    EXPECT_FALSE(fs::exists(folder_ / kPackageName));
    // Each stage is named as it starts, the progress lines between them.
    char size[32];
    // One decimal of MiB, as the installer's "downloading" line prints it: 3,670,016 bytes gives
    // "3.5".
    std::snprintf(size, sizeof size, "%.1f", fs::file_size(VANTYX_DEMO_PACKAGE) / 1048576.0);
    // regex_match must cover the whole output. The stages come in this order with any number of
    // progress lines between them, and a final 100% line always comes before "done".
    EXPECT_TRUE(
        std::regex_match(result.out, std::regex("downloading " + std::string(size) +
                                                " MiB\n(progress \\d+%\n)*verifying\ninstalling\n"
                                                "(progress \\d+%\n)*progress 100%\ndone\n"
                                                "installed into " +
                                                Literal(folder_.string()) + "\n")))
        << result.out;

    const std::string setIni = ReadFile(folder_ / "set.ini");
    // set.ini must name this file, and the file must start with an [Init] section that holds a
    // timestamp.
    const fs::path analytics = fs::path(std::getenv("APPDATA")) / "TarvoData" /
                               "VantyxAudioEditor" / "VIRodededIrevazuri.ini";
    // The installer's own file name.
    const std::string store = fs::path(VANTYX_INSTALLER).filename().string();
    EXPECT_NE(setIni.find("APPStore=" + store + "\n"), std::string::npos) << setIni;
    EXPECT_NE(setIni.find("AppName=VantyxAudioEditor\n"), std::string::npos) << setIni;
    // 12 upper-case hex digits, then 4 lower-case, then 16 upper-case: 32 in all.
    EXPECT_TRUE(
        std::regex_search(setIni, std::regex("DeviceID=[0-9A-F]{12}[0-9a-f]{4}[0-9A-F]{16}\n")))
        << setIni;
    EXPECT_NE(setIni.find("VIRodededIrevazuriIni=" + analytics.string() + "\n"), std::string::npos)
        << setIni;
    EXPECT_TRUE(
        std::regex_search(ReadFile(analytics),
                          std::regex(R"(\[Init\]\nUpdateTime=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)")));

    InstallRecord record;
    record.ReadInstallRecord();
    EXPECT_EQ(record.m_RecordedInstallDir, folder_.string());
    EXPECT_EQ(record.m_RecordedUninstallerPath, (folder_ / kDemoUninstaller).string());
}

TEST_F(UnattendedInstallTest, HandsThePackageItsCommandLine) {
    const fs::path log = root_ / "calls.log";
    DownloadService service(RecordingPackage(log));
    // The quoted "a b" must reach the package as one argument. -insnew=true skips the
    // running-product checks.
    const auto result = Install(service.Url(), {"-installdir=" + folder_.string(),
                                                R"(-instcmd=/extra "a b")", "-insnew=true"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = LogLines(log);
    // The package ran once and no uninstaller was started, so there is exactly one line.
    ASSERT_EQ(lines.size(), 1u);
    // Either value is accepted for both rights flags.
    const std::string admin = "(true|false)";
    // The fixed flags come first and the -instcmd words follow in their order. -instdir and /D
    // come last, and both carry the folder.
    const std::regex expected(
        "package\\|[^|]+\\|/S\\|-console=show\\|-version=1\\.0\\.0\\|-adminact=" + admin +
        "\\|-authorizationact=" + admin + "\\|-dsc=true\\|-ssc=true\\|/extra\\|a b\\|-instdir=" +
        Literal(folder_.string()) + "\\|/D=" + Literal(folder_.string()));
    EXPECT_TRUE(std::regex_match(lines[0], expected)) << lines[0];
}

TEST_F(UnattendedInstallTest, ReplacesTheRecordedVersionThroughItsUninstaller) {
    const fs::path log = root_ / "calls.log";
    DownloadService service(RecordingPackage(log));
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);

    // Without a folder of its own, the second run installs into the recorded one.
    const auto second = Install(service.Url(), {});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.out.starts_with("removing the old version from " + folder_.string() + "\n"))
        << second.out;
    const auto lines = LogLines(log);
    // Lines: the first package, then the uninstaller run from its copy, then the second package.
    ASSERT_EQ(lines.size(), 3u);
    // The copy in the installer's private temporary folder.
    const std::string copy = platform::NamedPrivateFolder("~TarvoTemp.92482B06FB471E17") +
                             "VantyxAudioEditor_un_asa.exe";
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex("uninstaller\\|" + Literal(copy) +
                             "\\|/S\\|-adminact=(true|false)\\|-authorizationact=(true|false)"
                             "\\|-console=show\\|_\\?=" +
                             Literal(folder_.string()))))
        << lines[1];
    // The second package still installs into the recorded folder.
    EXPECT_NE(lines[2].find("|/D=" + folder_.string()), std::string::npos) << lines[2];
}

TEST_F(UnattendedInstallTest, KeepsTheOldInstallationWhenItsFolderSaysSo) {
    const fs::path log = root_ / "calls.log";
    DownloadService service(RecordingPackage(log));
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);
    // With IsOverride=false, the next run starts the package without running the old uninstaller
    // first, so only two lines appear.
    WriteFile(folder_ / "set.ini",
              ReadFile(folder_ / "set.ini") + "[Uninstall]\nIsOverride=false\n");

    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("package|")) << lines[1];
}

// Each failure ends with its exit code and, on standard error, a reason a
// person can act on: the network, HTTP or system error behind the code, from
// each downloader, or the package's own words. No package file stays.
TEST_F(UnattendedInstallTest, FailuresEndWithTheirExitCodeAndReason) {
    // Nothing accepts connections on this port, which gives every downloader a refused connection.
    const testsupport::RefusingPort closed;
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(closed.Port()) + "/software/195";
    // The service serves from a folder named by 32 hex digits. The status code and the URL must
    // both appear.
    const std::string notFound = R"(HTTP 404 Not Found from http://127\.0\.0\.1:\d+/[0-9a-f]{32}/)";
    const std::string refusedBy =
        R"(connection refused by 127\.0\.0\.1:)" + std::to_string(closed.Port()) + "\n";
    const std::string mismatch =
        "digest mismatch: expected 0123456789abcdef0123456789abcdef, got [0-9a-f]{32}\n";
    const std::string stalled = R"(timed out: no data for 0\.3 s\n)";
    const std::vector<std::string> wrongDigest = {"--folder", "0123456789abcdef0123456789abcdef"};
    const std::vector<std::string> status404 = {"--status", "404", "--status-get-only"};
    // type goes to -downloadtype and picks the downloader. Downloaders 1 and 2 put their own error
    // number in parentheses, and 3 puts none.
    struct Case {
        std::string name;
        int type;
        std::string package;              // the package's steps; empty for the demo package
        std::vector<std::string> faults;  // for the service
        std::string url;                  // empty for the service's
        int exitCode;
        std::string reason;  // searched for in standard error, as a regular expression
    } cases[] = {
        {"package fails", 1, "out State=Fail\\n", {}, "", 1, "安装包安装失败"},
        {"package errors",
         1,
         testsupport::InUtf8("out Error=磁盘写入失败\\n"),
         {},
         "",
         1,
         "磁盘写入失败"},
        {"refused 1", 1, "", {}, refused, 2, R"(下载安装包失败 \(-998\): )" + refusedBy},
        {"refused 2", 2, "", {}, refused, 2, R"(下载安装包失败 \(12029\): )" + refusedBy},
        {"refused 3", 3, "", {}, refused, 2, "下载安装包失败: " + refusedBy},
        {"not found 1", 1, "", status404, "", 2, R"(下载安装包失败 \(22\): )" + notFound},
        {"not found 2", 2, "", status404, "", 2, R"(下载安装包失败 \(404\): )" + notFound},
        {"not found 3", 3, "", status404, "", 2, R"(下载安装包失败 \(22\): )" + notFound},
        {"stalled 1", 1, "", {"--stall-before-status"}, "", 2, R"(\(28\): )" + stalled},
        {"stalled 2", 2, "", {"--stall-before-status"}, "", 2, R"(\(12002\): )" + stalled},
        {"stalled 3", 3, "", {"--stall-before-status"}, "", 2, "下载安装包失败: " + stalled},
        {"digest mismatch twice 1", 1, "", wrongDigest, "", 2, "下载安装包失败: " + mismatch},
        {"digest mismatch twice 2", 2, "", wrongDigest, "", 2, "下载安装包失败: " + mismatch},
        {"digest mismatch twice 3", 3, "", wrongDigest, "", 2, "下载安装包失败: " + mismatch},
    };
    // Each case has its own service and folder, so one case's faults and leftovers cannot affect
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path package = c.package.empty() ? fs::path(VANTYX_DEMO_PACKAGE)
                                                   : StepPackage("failing.exe", c.package);
        DownloadService service(package, c.faults);
        const fs::path folder = root_ / c.name;
        testsupport::ProcessOptions options;
        // A short stall limit keeps the stalled cases quick. The "0.3 s" in the expected reason
        // comes from this value.
        options.environment = {{"TARVO_STALL_SECONDS", "0.3"}};
        const auto result = Install(
            c.url.empty() ? service.Url() : c.url,
            {"-installdir=" + folder.string(), "-downloadtype=" + std::to_string(c.type)}, options);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        EXPECT_TRUE(std::regex_search(result.err, std::regex(c.reason))) << result.err;
        EXPECT_FALSE(fs::exists(folder / kPackageName));
    }
}

TEST_F(UnattendedInstallTest, ChecksRefuseBeforeAnythingIsFetched) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    // A regular file where a parent folder should be makes the path invalid. Exit 3 comes before
    // any download.
    WriteFile(root_ / "a file", "in the way");
    auto result = Install(service.Url(), {"-installdir=" + (root_ / "a file" / "Vantyx").string()});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("无效路径"), std::string::npos) << result.err;

    // With the network check on and connectivity reported as limited, the run refuses with exit 3
    // and installs nothing.
    result = Install(service.Url(), {"-installdir=" + folder_.string(), "-ischecknet=true"},
                     testsupport::WithEnvironment({{"TARVO_CONNECTIVITY", "limited"}}));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("当前网络环境较差"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder_ / "zoviruzarivodo.exe"));
}

TEST_F(UnattendedInstallTest, ARunningProductIsRefusedUnlessUpdating) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    const fs::path product =
        testsupport::WriteStepPackage(root_ / "bin" / "zoviruzarivodo.exe", "linger");
    BackgroundProcess running({product.string()});
    // The check for a running product only means something once the product is visible as a
    // process.
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return Utils::FindProcess("zoviruzarivodo.exe") != 0; }));

    auto result = Install(service.Url(), {"-installdir=" + folder_.string()});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("正在运行"), std::string::npos) << result.err;

    // The same run with -insnew=true skips that check and installs.
    result = Install(service.Url(), {"-installdir=" + folder_.string(), "-insnew=true"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(folder_ / "zoviruzarivodo.exe"));
}

TEST_F(UnattendedInstallTest, AFailedRemovalStopsTheInstallation) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);
    // The recorded uninstaller now reports an error. Installing into another folder must run it
    // and stop with exit 4 before the product lands.
    testsupport::WriteStepPackage(RecordedUninstaller(),
                                  testsupport::InUtf8("out Error=文件被占用\\n"));

    const fs::path other = root_ / "Other";
    const auto result = Install(service.Url(), {"-installdir=" + other.string()});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find("文件被占用"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(other / "zoviruzarivodo.exe"));
}

TEST_F(UnattendedInstallTest, ARemovalThatFailsLateLeavesNothingOfTheDownload) {
    DownloadService service(VANTYX_DEMO_PACKAGE);
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);
    // The error arrives a second after a success line, so the earlier success must not count as
    // the removal's verdict. Exit 4 is still expected.
    testsupport::WriteStepPackage(
        RecordedUninstaller(),
        testsupport::InUtf8("out State=Success\\n\nsleep 1\nout Error=文件被占用\\n"));

    // This service sends the package slowly, and the new folder must still end empty.
    DownloadService slow(VANTYX_DEMO_PACKAGE, {"--rate", "100000"});
    const fs::path other = root_ / "Other";
    const auto result = Install(slow.Url(), {"-installdir=" + other.string()});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find("文件被占用"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(other)) << "files of the stopped download were left";
}

TEST_F(UnattendedInstallTest, ASecondCopyLeavesAtOnce) {
    DownloadService slow(VANTYX_DEMO_PACKAGE, {"--rate", "400000"});
    BackgroundProcess first({VANTYX_INSTALLER, "-silent=true", "-downloadurl=" + slow.Url(),
                             "-installdir=" + folder_.string()});
    // Waiting for the first progress line makes sure the first installer is already running when
    // the second starts.
    ASSERT_TRUE(first.WaitForOutput("progress")) << first.Err();

    const auto second = Install(slow.Url(), {"-installdir=" + (root_ / "second").string()});
    // The second copy exits with 255 and prints nothing. The first one still finishes with 0.
    EXPECT_EQ(second.exitCode, 255);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(first.Wait(), 0) << first.Err();
}

TEST_F(UnattendedInstallTest, AnExplicitLanguageReachesThePackage) {
    const fs::path log = root_ / "calls.log";
    DownloadService service(RecordingPackage(log));
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string()}).exitCode, 0);
    ASSERT_EQ(Install(service.Url(), {"-installdir=" + folder_.string(), "-language=6"}).exitCode,
              0);
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 3u);  // package, old uninstaller, package
    EXPECT_EQ(lines[0].find("-inslang"), std::string::npos) << lines[0];
    // Language 6 reaches the package as fr-FR. A run without -language passes no -inslang at all.
    EXPECT_NE(lines[2].find("|-inslang=fr-FR|"), std::string::npos) << lines[2];
}

}  // namespace
