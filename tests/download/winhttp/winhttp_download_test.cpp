/*
 * Runs the download program as a separate process against local test services and checks both the
 * file it leaves and the event lines it prints on standard output. RunDownload builds the command
 * line, removes the proxy variables a test did not set, and parses each output line into an Event
 * of code, value and text, kept in order inside a Download. WinHttpDownloadTest gives each test a
 * fresh folder, a package of 300 * 1024 bytes to serve and the output path the tool writes to.
 * WinHttpProxyTest adds a host that only a test proxy can reach, so the tests can tell which route
 * a request took.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "download/integrity_check.h"
#include "support/download_service.h"
#include "support/loopback_server.h"
#include "support/minisign_key.h"
#include "support/refusing_port.h"
#include "support/run_process.h"
#include "support/test_certificate.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace {

using testsupport::DownloadService;
using testsupport::LoopbackServer;
using testsupport::MakeCertificate;
using testsupport::MakePackage;
using testsupport::RefusingPort;

// One event line of vantyx-download: "<code> <value> <text>".
struct Event {
    // A line whose first field is not a number leaves this at 0, since a failed extraction stores
    // zero.
    int code = 0;
    // Holds the progress fraction for 1002 events and, for the last event of a failed run, the
    // number the tests compare against, such as 404.0.
    double value = 0.0;
    // The rest of the line after the one separating blank; it may itself contain blanks.
    std::string text;
};

struct Download {
    // Stays -1 until RunDownload copies the process result in.
    int exitCode = -1;
    std::vector<Event> events;
    std::string err;

    // The codes without the progress events.
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& event : events) {
            // 1002 is the progress code, which can come any number of times, so comparing Codes()
            // with a fixed list does not depend on how many chunks arrived.
            if (event.code != 1002) codes.push_back(event.code);
        }
        return codes;
    }
    // Requires at least one event.
    const Event& Last() const { return events.back(); }
};

Download RunDownload(const std::string& url, const std::filesystem::path& output,
                     std::vector<std::string> options = {},
                     testsupport::ProcessOptions process = {}) {
    // "--type 2" always comes first, then the per-test options, then the URL and the output path,
    // giving for example: tool --type 2 --insecure <url> <output>.
    std::vector<std::string> argv = {VANTYX_BINARY_DIR "/tools/vantyx-download/vantyx-download",
                                     "--type", "2"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {url, output.string()});
    // No proxy unless a test asks for one.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        // A variable the test sets in process.environment is kept; every other listed proxy
        // variable, in either spelling, is removed from the child's environment, so a proxy in the
        // surrounding shell cannot carry the test traffic.
        if (!process.environment.count(name)) process.unset.push_back(name);
    }
    const auto result = testsupport::RunProcess(argv, process);
    Download download;
    download.exitCode = result.exitCode;
    download.err = result.err;
    // Every line, an empty one included, adds one Event.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        Event event;
        std::istringstream fields(line);
        // For "1002 0.5 some text" this reads code 1002 and value 0.5 and leaves " some text" in
        // the stream.
        fields >> event.code >> event.value;
        // Drops only the single blank after the value, so in the example text becomes "some text"
        // while any further leading blanks are kept.
        if (fields.peek() == ' ') fields.get();
        std::getline(fields, event.text);
        download.events.push_back(event);
    }
    return download;
}

class WinHttpDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        // A new folder per test, so files from one test cannot satisfy another's checks.
        folder = testsupport::NewFolder("download");
        package = folder / "served" / "setup.exe";
        std::filesystem::create_directories(package.parent_path());
        // The first test expects this size to produce more than one progress event.
        MakePackage(package, 300 * 1024);
        // The same file name CDownloadInstaller::PackagePathFor gives inside an install folder.
        output = folder / "__Package_VantyxAudioEditor.exe";
    }

    bool OutputIsThePackage() const {
        // A byte-for-byte comparison with the served file; false when the output is missing.
        return std::filesystem::exists(output) &&
               testsupport::ReadFile(output) == testsupport::ReadFile(package);
    }
    // A file named like the output plus ".part" left after a run counts as a leftover partial
    // download.
    bool TemporaryFileLeft() const { return std::filesystem::exists(output.string() + ".part"); }

    std::filesystem::path folder, package, output;
};

TEST_F(WinHttpDownloadTest, DownloadsAndVerifiesThePackageWithEvents) {
    DownloadService service(package);
    const Download run = RunDownload(service.Url(), output);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // At least a start, one progress event and the final event; the loop below then asks for two
    // progress events.
    ASSERT_GE(run.events.size(), 3u);
    EXPECT_EQ(run.events.front().code, 1001);
    EXPECT_EQ(run.events.front().value, 1.0);
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1003}));
    EXPECT_EQ(run.Last().value, 0.0);
    EXPECT_EQ(run.Last().text, "WinHttp");
    // Progress grows from the bytes stored against the announced length, up to all of it.
    double previous = 0.0;
    int progress = 0;
    // Each progress value must be strictly above the previous one, starting above 0, and at most
    // 1.0: the values 0.4, 0.8, 1.0 pass, while a repeated 0.8 or a final 0.95 fails.
    for (const auto& event : run.events) {
        if (event.code != 1002) continue;
        ++progress;
        EXPECT_GT(event.value, previous);
        EXPECT_LE(event.value, 1.0);
        previous = event.value;
    }
    EXPECT_GT(progress, 1);
    // Exactly 1.0 at the end, so the last progress event must count every announced byte.
    EXPECT_EQ(previous, 1.0);
    EXPECT_TRUE(OutputIsThePackage());
    EXPECT_FALSE(TemporaryFileLeft());
}

TEST_F(WinHttpDownloadTest, RefusesErrorPagesAndKeepsTheirBodyOut) {
    // Each status runs against a fresh service; SCOPED_TRACE names the status in any failure
    // message.
    for (const char* status : {"404", "500", "403"}) {
        SCOPED_TRACE(status);
        DownloadService service(package, {"--status", status, "--status-get-only"});
        const Download run = RunDownload(service.Url(), output);
        EXPECT_EQ(run.exitCode, 1);
        // Not even progress: the page's body is no part of the package.
        ASSERT_EQ(run.events.size(), 2u);
        EXPECT_EQ(run.events[0].code, 1001);
        EXPECT_EQ(run.Last().code, 1004);
        // atof turns "404" into 404.0, so the failure event carries the HTTP status as its value.
        EXPECT_EQ(run.Last().value, std::atof(status));
        EXPECT_EQ(run.Last().text, "WinHttp");
        // Neither the final file nor the ".part" file may exist, so the error body never reaches
        // the disk.
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_FALSE(TemporaryFileLeft());
    }
}

TEST_F(WinHttpDownloadTest, ReplacesAnOldPackageFileInsteadOfAppendingToIt) {
    // An old output of 5000 bytes and an old ".part" of 7000 bytes; the result must equal the
    // package exactly, so neither may be appended to or resumed from.
    testsupport::WriteFile(output, std::string(5000, 'o'));
    testsupport::WriteFile(output.string() + ".part", std::string(7000, 'p'));
    DownloadService service(package);
    const Download run = RunDownload(service.Url(), output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(OutputIsThePackage());
    EXPECT_FALSE(TemporaryFileLeft());
}

TEST_F(WinHttpDownloadTest, ABodyCutShortIsNotStored) {
    testsupport::WriteFile(output, "old");
    // With these options the body is cut short; the earlier output must survive as "old" and no
    // ".part" may remain.
    DownloadService service(package, {"--drop-after", "100000", "--drop-times", "0"});
    const Download run = RunDownload(service.Url(), output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1004}));
    EXPECT_NE(run.Last().value, 0.0);
    EXPECT_EQ(testsupport::ReadFile(output), "old");
    EXPECT_FALSE(TemporaryFileLeft());
}

TEST_F(WinHttpDownloadTest, ChecksTheDigestFolderAndRestartsOnceOnAMismatch) {
    // A well-formed digest of some other file.
    DownloadService service(package, {"--folder", "0123456789abcdef0123456789abcdef"});
    const Download run = RunDownload(service.Url(), output);
    EXPECT_EQ(run.exitCode, 1);
    // 1001 starts each attempt; after the first 1006 and a 1005 the tool starts again, and a
    // second 1006 ends in 1004, so only one retry is made.
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1006, 1005, 1001, 1006, 1004}));
    for (const auto& event : run.events) {
        if (event.code == 1006) {
            // Every 1006 event must carry exactly this text.
            EXPECT_EQ(event.text, "curl文件md5校验失败");
        }
    }
    EXPECT_EQ(run.Last().value, 0.0);
    EXPECT_EQ(run.Last().text, "WinHttp");
    // Each run fetched the package afresh.
    EXPECT_EQ(service.Requests().size(), 4u);
}

TEST_F(WinHttpDownloadTest, AcceptsAPackageWhoseUrlCarriesNoDigest) {
    // A folder name that is not a digest: the tool reports a 1006 with another text and still
    // succeeds.
    DownloadService service(package, {"--folder", "downloads"});
    const Download run = RunDownload(service.Url(), output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1006, 1003}));
    // The 1006 event comes just before the final 1003, so it is the second to last.
    EXPECT_EQ(run.events[run.events.size() - 2].text, "curl获取url-md5失败");
    EXPECT_TRUE(OutputIsThePackage());
}

TEST_F(WinHttpDownloadTest, VerifiesCertificatesUnlessToldNotTo) {
    const auto cert = folder / "cert.pem";
    const auto key = folder / "key.pem";
    MakeCertificate(cert, key);
    // The service uses the certificate and key made above.
    DownloadService service(package, {}, cert, key);
    struct Case {
        std::vector<std::string> options;
        int exitCode;
    };
    for (const Case& c :
         {Case{{}, 1}, Case{{"--insecure"}, 0}, Case{{"--cacert", cert.string()}, 0}}) {
        SCOPED_TRACE(c.options.empty() ? "checked" : c.options[0]);
        // Removed before each case, so the exists check reflects only this run.
        std::filesystem::remove(output);
        const Download run = RunDownload(service.Url(), output, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(std::filesystem::exists(output), c.exitCode == 0);
        if (c.exitCode != 0) {
            EXPECT_EQ(run.Last().value, 12175.0);
        }
    }
}

// A host that only the proxy can reach: its name resolves to loopback, but
// nothing listens on its port there; the test proxy routes it to the service.
class WinHttpProxyTest : public WinHttpDownloadTest {
  protected:
    void SetUp() override {
        WinHttpDownloadTest::SetUp();
        service = std::make_unique<DownloadService>(package);
        hidden = "packages.vantyx.localhost:" + std::to_string(refusing.Port());
        // The proxy maps the hidden host and port to the service's port, so only requests sent
        // through it reach the package.
        proxy = std::make_unique<LoopbackServer>(
            "tools/test-proxy/test_proxy.py",
            std::vector<std::string>{"--route", hidden + "=" + std::to_string(service->Port())});
    }

    // The system proxy named the way a user's environment names it.
    testsupport::ProcessOptions WithSystemProxy() const {
        testsupport::ProcessOptions options;
        // Only the lower-case http_proxy is set; RunDownload keeps it and unsets the other proxy
        // variables.
        options.environment["http_proxy"] = "http://127.0.0.1:" + std::to_string(proxy->Port());
        // Desktop settings would take precedence over the environment.
        options.unset = {"XDG_CURRENT_DESKTOP", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"};
        return options;
    }

    // Declared before service and proxy, so its port stays held until both are destroyed; members
    // are destroyed in reverse order.
    RefusingPort refusing;
    std::unique_ptr<DownloadService> service;
    std::unique_ptr<LoopbackServer> proxy;
    std::string hidden;
};

TEST_F(WinHttpProxyTest, ReachesAHiddenHostThroughTheSystemProxy) {
    const std::string url = "http://" + hidden + "/software/195";
    const Download run = RunDownload(url, output, {}, WithSystemProxy());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1003}));
    EXPECT_TRUE(OutputIsThePackage());
    const auto requests = proxy->Requests();
    ASSERT_FALSE(requests.empty());
    // The first request the proxy saw is the package GET with the absolute URL, the form a client
    // uses towards an HTTP proxy.
    EXPECT_EQ(requests.front(), "GET " + url);
}

// With a pinned key the signature is fetched the way the package was: through
// the system proxy when the host can only be reached through it.
TEST_F(WinHttpProxyTest, TheSignatureComesThroughTheProxyToo) {
    const testsupport::MinisignKey key;
    // Signs the package so the signature can be fetched at the package URL plus ".minisig".
    key.Sign(package);
    // The final address itself, on the host only the proxy reaches.
    const std::string url =
        "http://" + hidden + "/" + GetFileMd5(package.string()) + "/" + package.filename().string();
    const Download run =
        RunDownload(url, output, {"--package-key", key.PublicKey()}, WithSystemProxy());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1003}));
    EXPECT_TRUE(OutputIsThePackage());
    const auto requests = proxy->Requests();
    ASSERT_FALSE(requests.empty());
    // The signature is the last request through the proxy, after the package.
    EXPECT_EQ(requests.back(), "GET " + url + ".minisig");
}

TEST_F(WinHttpProxyTest, WithoutASystemProxyTheHiddenHostStaysOutOfReach) {
    const Download run = RunDownload("http://" + hidden + "/software/195", output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.Codes(), (std::vector<int>{1001, 1004}));
    EXPECT_EQ(run.Last().value, 12029.0);
    EXPECT_FALSE(std::filesystem::exists(output));
    // Nothing reached the proxy, since RunDownload unset every proxy variable for this run.
    EXPECT_TRUE(proxy->Requests().empty());
}

TEST_F(WinHttpProxyTest, AReachableHostIsAskedDirectlyFirst) {
    const Download run = RunDownload(service->Url(), output, {}, WithSystemProxy());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(OutputIsThePackage());
    // The service is reachable directly, so the proxy gets no request although http_proxy names
    // it.
    EXPECT_TRUE(proxy->Requests().empty());
}

}  // namespace
