// Servers that misbehave, one scripted fault per case, against the three
// downloaders as vantyx-download drives them. Every case must end in bounded
// time with the right events and exit code; a run that succeeds stores the
// exact package, and a run that fails leaves nothing in the target folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "download/download_run.h"
#include "download/integrity_check.h"
#include "download/package_fixture.h"
#include "support/download_service.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using testsupport::DownloadService;

namespace {

// Thirty-two lowercase hex characters, shaped like an MD5 digest, which the HTML-error case serves
// as the URL's last folder. GetUrlMd5 takes that folder as the expected digest, so types 2 and 3
// compare the error page against it and refuse it twice.
std::string WrongDigest() {
    return "0123456789abcdef0123456789abcdef";
}

// What one download type must do against a fault.
struct Outcome {
    // The value passed to the tool's --type: 1 and 3 report LibCurl in their events, 2 reports
    // WinHttp.
    int type;
    std::vector<std::string> events;  // progress left out; exit 0 when the last is 1003
};

// One misbehaving service and what each listed download type must report against it; a type
// missing from outcomes is not run for that case, as type 2 is missing from the case that sends no
// length and no digest folder.
struct FaultCase {
    std::string name;
    // Passed as they stand to DownloadService, except that a kLocalPackage entry is swapped for
    // this run's own package URL.
    std::vector<std::string> service;  // the fault, as the service's options
    std::string stallSeconds;          // TARVO_STALL_SECONDS, empty for the default
    std::vector<Outcome> outcomes;
    // Package size in bytes; only the ignores-Range case changes it, to 2 MiB.
    long long size = kMiB + 12345;
};

// gtest prints a parameter with this function, so a failing case shows its name instead of the
// struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// The events of a run that stores the package at the first try: 1001 on start, then 1003 naming
// the backend.
const std::vector<std::string> kSucceeds = {"1001 1 ", "1003 0 LibCurl"};
const std::vector<std::string> kSucceedsWinHttp = {"1001 1 ", "1003 0 WinHttp"};
// Type 3 failing at once after its start, with value 0 and no retry in between.
const std::vector<std::string> kProbeFails = {"1001 1 ", "1004 0 LibCurl"};

// The stored file fails the digest check, 1005 asks for a restart, the second attempt fails the
// same way and ends with 1004. Only type 3's message text differs, and only type 2 names WinHttp.
std::vector<std::string> DigestRefusedTwice(int type) {
    const std::string message =
        type == 3 ? "1006 0 mtcurl文件md5校验失败" : "1006 0 curl文件md5校验失败";
    const std::string source = type == 2 ? "WinHttp" : "LibCurl";
    return {"1001 1 ", message, "1005 0 " + source, "1001 1 ", message, "1004 0 " + source};
}

// The local-file redirect's target; each case puts its own package there.
const std::string kLocalPackage = "file:///package-served-by-the-service";

// Stall cases set TARVO_STALL_SECONDS ("0.3" or "1") so a stall ends within seconds, not the 60 s
// default. With --stall-times 1 only the first request stalls, so types 1 and 3 resume and
// succeed, while type 2 ends with 1004. A case that leaves out type 2 gives only the types to run.
std::vector<FaultCase> Cases() {
    return {
        {"never answers the status line",
         {"--stall-before-status"},
         "0.3",
         {{1, {"1001 1 ", "1004 28 LibCurl"}},
          {2, {"1001 1 ", "1004 12002 WinHttp"}},
          {3, kProbeFails}}},
        {"stalls after the headers",
         {"--stall-after", "0", "--stall-times", "1"},
         "1",
         {{1, kSucceeds}, {2, {"1001 1 ", "1004 12002 WinHttp"}}, {3, kSucceeds}}},
        {"stalls in the middle of the body",
         {"--stall-after", "300000", "--stall-times", "1"},
         "1",
         {{1, kSucceeds}, {2, {"1001 1 ", "1004 12002 WinHttp"}}, {3, kSucceeds}}},
        {"announces a longer body than it sends",
         {"--length-lie", "longer"},
         "",
         {{1, {"1001 1 ", "1004 22 LibCurl"}},
          {2, {"1001 1 ", "1004 12030 WinHttp"}},
          {3, {"1001 1 ", "1005 23 LibCurl", "1001 1 ", "1004 23 LibCurl"}}}},
        {"serves a package cut short, lengths and all",
         {"--length-lie", "shorter"},
         "",
         {{1, DigestRefusedTwice(1)}, {2, DigestRefusedTwice(2)}, {3, DigestRefusedTwice(3)}}},
        {"sends no length",
         {"--length-lie", "none"},
         "",
         {{1, {"1001 1 ", "1004 -998 LibCurl"}}, {2, kSucceedsWinHttp}, {3, kProbeFails}}},
        {"cuts the body short without a length or a digest folder",
         {"--get-no-length", "--drop-after", "500000", "--folder", "downloads"},
         "",
         {{1, {"1001 1 ", "1006 0 curl获取url-md5失败", "1003 0 LibCurl"}},
          {3, {"1001 1 ", "1006 0 mtcurl获取url-md5失败", "1003 0 LibCurl"}}}},
        {"cuts the body short with a length but no digest folder",
         {"--drop-after", "500000", "--folder", "downloads"},
         "",
         {{1, {"1001 1 ", "1006 0 curl获取url-md5失败", "1003 0 LibCurl"}},
          {2, {"1001 1 ", "1004 12030 WinHttp"}},
          {3, {"1001 1 ", "1006 0 mtcurl获取url-md5失败", "1003 0 LibCurl"}}}},
        {"ignores Range",
         {"--ignore-range"},
         "",
         {{1, kSucceeds}, {2, kSucceedsWinHttp}, {3, kSucceeds}},
         2 * kMiB},
        {"ignores Range when asked to resume",
         {"--ignore-range", "--drop-after", "300000"},
         "",
         {{1, kSucceeds}, {3, kSucceeds}}},
        {"answers a range with the wrong Content-Range",
         {"--bad-content-range", "--drop-after", "300000"},
         "",
         {{1, kSucceeds}, {3, {"1001 1 ", "1005 23 LibCurl", "1001 1 ", "1004 23 LibCurl"}}}},
        {"redirects in a loop",
         {"--redirect-loop"},
         "",
         {{1, {"1001 1 ", "1004 -998 LibCurl"}},
          {2, {"1001 1 ", "1004 12156 WinHttp"}},
          {3, kProbeFails}}},
        {"redirects to a local file",
         {"--redirect-to", kLocalPackage},
         "",
         {{1, {"1001 1 ", "1004 -998 LibCurl"}},
          {2, {"1001 1 ", "1004 12156 WinHttp"}},
          {3, kProbeFails}}},
        {"sends an HTML error page with status 200",
         {"--html-error", "--folder", WrongDigest()},
         "",
         {{1, {"1001 1 ", "1004 -998 LibCurl"}},
          {2, DigestRefusedTwice(2)},
          {3, DigestRefusedTwice(3)}}},
    };
}

}  // namespace

// Each parameter is one FaultCase; the test runs all its outcomes in turn.
class DownloadFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DownloadFaultTest, EndsRightAndLeavesNothingBehind) {
    const FaultCase& c = GetParam();
    for (const Outcome& outcome : c.outcomes) {
        // Failures inside the loop name the type they came from.
        SCOPED_TRACE("download type " + std::to_string(outcome.type));
        // A new fixture for each type, labelled with the type, so one type's output folder is
        // never checked against another's leftovers.
        PackageFixture fixture = MakePackageFixture(c.size, "type" + std::to_string(outcome.type));
        std::vector<std::string> options = c.service;
        // std::replace swaps only elements equal to the whole placeholder, so options of other
        // cases pass unchanged.
        std::replace(options.begin(), options.end(), kLocalPackage,
                     "file://" + fixture.package.string());
        // The service lives only for this iteration, so each type gets a new one with the fault
        // script fresh.
        DownloadService service(fixture.package, options);
        std::map<std::string, std::string> environment;
        // Left unset when the case gives no value, so the tool keeps its own stall limit.
        if (!c.stallSeconds.empty()) environment["TARVO_STALL_SECONDS"] = c.stallSeconds;

        // No extra options; only the environment differs between cases.
        const DownloadRun run =
            RunDownload(outcome.type, service.Url(), fixture.output, {}, environment);

        // The tool's stderr is printed beside any mismatch.
        EXPECT_EQ(run.events, outcome.events) << run.err;
        // Success is read from the expected events, not from the run, so a run that ends wrongly
        // also fails the exit-code and folder checks.
        const bool success = outcome.events.back().starts_with("1003 ");
        EXPECT_EQ(run.exitCode, success ? 0 : 1) << run.err;
        // Lists the output's folder: after success it must hold just the package, with no part or
        // segment files; after failure nothing at all.
        const std::vector<std::string> left = FileNames(fixture.output.parent_path());
        if (success) {
            EXPECT_EQ(GetFileMd5(fixture.output.string()), fixture.md5);
            EXPECT_THAT(left, ::testing::ElementsAre(fixture.output.filename().string()));
        } else {
            EXPECT_THAT(left, ::testing::IsEmpty());
        }
    }
}

// The name generator turns each case name into a CamelCase test name, since gtest accepts only
// letters, digits and underscores: every non-alphanumeric character is dropped and upper-cases the
// next letter, so "ignores Range" becomes "IgnoresRange".
INSTANTIATE_TEST_SUITE_P(Servers, DownloadFaultTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name;
                             bool upper = true;
                             for (char c : info.param.name) {
                                 // The cast to unsigned char keeps std::isalnum defined for bytes
                                 // above 127.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     upper = true;
                                 } else {
                                     name += upper ? char(std::toupper(c)) : c;
                                     upper = false;
                                 }
                             }
                             return name;
                         });

// A hundred answers cut at random offsets: the single-stream and the
// segmented downloader resume where each cut left them, and every download
// ends with the exact package. The first downloads take most of the cuts,
// some more than their own retry budget allows, which a restart resumes.
TEST(DownloadDropTest, DropsAtRandomOffsetsStillGiveTheExactPackage) {
    // A hundred downloads run ten at a time, in ten batches.
    constexpr int kDownloads = 100;
    constexpr int kAtOnce = 10;
    PackageFixture fixture = MakePackageFixture(kMiB + 777);
    // --drop-times caps the cuts at one per download on average, shared by all the downloads that
    // hit the service.
    DownloadService service(fixture.package,
                            {"--drop-random", "14", "--drop-times", std::to_string(kDownloads)});

    // Sized up front so each thread writes only its own slot and no lock is needed.
    std::vector<DownloadRun> runs(kDownloads);
    std::vector<fs::path> outputs(kDownloads);
    for (int first = 0; first < kDownloads; first += kAtOnce) {
        // The last batch is cut at kDownloads; with these numbers every batch holds ten, e.g.
        // first 90 gives end 100.
        const int end = std::min(kDownloads, first + kAtOnce);
        for (int i = first; i < end; ++i) {
            // Each download gets its own new folder, so the check below sees only its own files.
            outputs[i] = testsupport::NewFolder("random" + std::to_string(i)) / "package.exe";
        }
        std::vector<std::thread> batch;
        for (int i = first; i < end; ++i) {
            // Even indices use type 1 and odd ones type 3; i is captured by value because the loop
            // moves on before the thread runs.
            batch.emplace_back(
                [&, i] { runs[i] = RunDownload(i % 2 == 0 ? 1 : 3, service.Url(), outputs[i]); });
        }
        // A batch ends before the next one starts, so at most kAtOnce tools run together.
        for (auto& thread : batch) thread.join();
    }
    for (int i = 0; i < kDownloads; ++i) {
        SCOPED_TRACE(i);
        // Stderr and the tool's debug log are printed with a failure.
        EXPECT_EQ(runs[i].exitCode, 0) << runs[i].err << runs[i].debugLog;
        EXPECT_EQ(GetFileMd5(outputs[i].string()), fixture.md5);
        // A successful download must leave no part or segment files beside the package.
        EXPECT_THAT(FileNames(outputs[i].parent_path()), ::testing::ElementsAre("package.exe"));
    }
    // Each cut made a downloader ask again for the rest.
    EXPECT_GE(service.Requests("GET").size(), 2u * kDownloads);
}
