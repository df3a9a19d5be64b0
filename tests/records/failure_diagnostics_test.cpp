/*
 * Checks FailureDiagnostics. Its write probe creates and then removes a package file at a given
 * path, and its formatters turn an error code, a message and probe results into fixed texts. The
 * full build runs the probes and logs the result. In the last test the probe inputs come from
 * environment variables, so no real disk or network state is measured.
 */
#include "records/failure_diagnostics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/environment.h"
#include "support/test_folder.h"

namespace {

TEST(FailureDiagnostics, WriteProbeRemovesALeftoverPackage) {
    const std::filesystem::path package = testsupport::NewFolder("t") / "__Package_V.exe";
    testsupport::WriteFile(package, "partial");
    // A leftover file at the path does not make the probe fail, and the probe removes it.
    EXPECT_TRUE(FailureDiagnostics::ProbeWritePermission(package.string()));
    EXPECT_FALSE(std::filesystem::exists(package));
    // A second run, with no file there, also succeeds and leaves nothing behind.
    EXPECT_TRUE(FailureDiagnostics::ProbeWritePermission(package.string()));
    EXPECT_FALSE(std::filesystem::exists(package));
}

TEST(FailureDiagnostics, WriteProbeFailures) {
    const std::filesystem::path folder = testsupport::NewFolder("t");
    EXPECT_FALSE(
        FailureDiagnostics::ProbeWritePermission((folder / "gone/__Package.exe").string()));
    const std::filesystem::path readOnly = folder / "read only.exe";
    testsupport::WriteFile(readOnly, "keep");
    // A read-only file fails the probe and keeps its contents.
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    EXPECT_FALSE(FailureDiagnostics::ProbeWritePermission(readOnly.string()));
    EXPECT_EQ(testsupport::ReadFile(readOnly), "keep");
}

TEST(FailureDiagnostics, TextsKeepTheirLayouts) {
    FailureDiagnostics::Probes probes;
    probes.connectivity = 65536;
    probes.writable = false;
    probes.freeGiB = 12.345;
    // The code 28.9 is printed as 28, and 12.345 GiB as 12.35 with two decimals; the write field
    // shows the no-permission text.
    EXPECT_EQ(FailureDiagnostics::FormatFailureDiagnostics(28.9, "LibCurl", probes),
              "1.code=28；2.msg=LibCurl；3.缓存磁盘容量=12.35G；4.缓存读写权限=无权限；"
              "5.服务器连接状态code=65536");
    probes.writable = true;
    EXPECT_EQ(
        FailureDiagnostics::FormatFailureDiagnostics(0, "", probes),
        "1.code=0；2.msg=；3.缓存磁盘容量=12.35G；4.缓存读写权限=可读；5.服务器连接状态code=65536");
    EXPECT_EQ(FailureDiagnostics::BuildErrorSummary(1000, "磁盘已满"),
              ":1.code=1000；2.msg=磁盘已满");
    // A code of negative infinity is printed as 0.
    EXPECT_EQ(FailureDiagnostics::BuildErrorSummary(-1.0 / 0.0, "x"), ":1.code=0；2.msg=x");
}

TEST(FailureDiagnostics, ProbesRunAndTheTextGoesToTheLog) {
    const std::filesystem::path log = testsupport::NewFolder("log") / "debug.log";
    testsupport::SetVariable("TARVO_DEBUG_OUTPUT", log);
    testsupport::SetVariable("TARVO_CONNECTIVITY", "full");
    // 3221225472 bytes is 3 × 1073741824, which the text shows as "3.00G"; the connectivity value
    // "full" shows as code 64.
    testsupport::SetVariable("TARVO_FREE_DISK_BYTES", "3221225472");
    const std::filesystem::path package = testsupport::NewFolder("dir") / "__Package_V.exe";
    testsupport::WriteFile(package, "left over");

    const std::string text =
        FailureDiagnostics::BuildFailureDiagnostics(7, "LibCurl", package.string());
    EXPECT_EQ(text,
              "1.code=7；2.msg=LibCurl；3.缓存磁盘容量=3.00G；4.缓存读写权限=可读；"
              "5.服务器连接状态code=64");
    // The full build ran the write probe, which removed the leftover package.
    EXPECT_FALSE(std::filesystem::exists(package));
    const std::string logged = testsupport::ReadFile(log);
    // The log line names the function, and the diagnostic text ends the line.
    EXPECT_NE(logged.find("(FailureDiagnostics::BuildFailureDiagnostics)<"), std::string::npos);
    EXPECT_TRUE(logged.ends_with(">: " + text + "\n")) << logged;
}

}  // namespace
