// Certificates are checked by both libcurl downloaders unless the
// distributor turns the checks off explicitly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "download/download_run.h"
#include "download/integrity_check.h"
#include "support/download_service.h"
#include "support/test_certificate.h"
#include "support/test_folder.h"
#include "support/test_package.h"

namespace fs = std::filesystem;
using testsupport::DownloadService;
using testsupport::MakeCertificate;
using testsupport::MakePackage;

TEST(TlsDownloadTest, AnUntrustedCertificateFailsUnlessChecksAreOff) {
    if (testsupport::kNoHttpsChecks != nullptr) GTEST_SKIP() << testsupport::kNoHttpsChecks;
    const fs::path folder = testsupport::NewFolder("tls");
    const fs::path package = folder / "setup.exe";
    MakePackage(package, 1048576 + 99);
    MakeCertificate(folder / "cert.pem", folder / "key.pem");
    DownloadService service(package, {}, folder / "cert.pem", folder / "key.pem");

    struct Case {
        int type;
        std::vector<std::string> options;
        int exitCode;
        std::string finalEvent;
    };
    // With neither --cacert nor --insecure both types fail: type 1 reports -998 in its final event
    // and type 3 reports 0. Naming the test certificate as CA, or turning checks off, lets both
    // types succeed.
    const Case cases[] = {
        {1, {}, 1, "1004 -998 LibCurl"},
        {3, {}, 1, "1004 0 LibCurl"},
        {1, {"--cacert", (folder / "cert.pem").string()}, 0, "1003 0 LibCurl"},
        {3, {"--cacert", (folder / "cert.pem").string()}, 0, "1003 0 LibCurl"},
        {1, {"--insecure"}, 0, "1003 0 LibCurl"},
        {3, {"--insecure"}, 0, "1003 0 LibCurl"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " case " << index);
        // Each case writes into a folder of its own, so a failing case cannot find output left by
        // another; index numbers the cases for the trace and the folder name.
        const fs::path output = testsupport::NewFolder("out" + std::to_string(index++)) / "p.exe";
        const DownloadRun run = RunDownload(c.type, service.Url(), output, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.back(), c.finalEvent);
        if (c.exitCode == 0) {
            // A success must yield the exact bytes served, compared by MD5.
            EXPECT_EQ(GetFileMd5(output.string()), GetFileMd5(package.string()));
        } else {
            // The handshake must fail before the service logs any request, and the error must name
            // this service's own port.
            EXPECT_TRUE(service.Requests().empty()) << "a request got past the handshake";
            EXPECT_THAT(run.err,
                        testing::HasSubstr("the certificate of 127.0.0.1:" +
                                           std::to_string(service.Port()) + " is not trusted"));
        }
    }
}
