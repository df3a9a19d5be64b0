// The status lines of a setup package and of an old uninstaller: the bytes are
// read in pieces of arbitrary sizes and turned into lines as the runners do
// (always well-formed UTF-8), then parsed by both runners, and every progress
// value goes through the progress bar's formulas.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/install_events.h"
#include "install/install_progress.h"
#include "install/installer.h"
#include "install/status_line_reader.h"
#include "install/uninstaller.h"
#include "platform/utf8.h"
#include "expect.h"

namespace {

bool IsFinalResult(int result) {
    return result == 0 || result == 1 || result == 1000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<double> progress;
    const EventCallback record = [&](int32_t code, double value, std::string_view) {
        if (code == IST_CODE_PROGRESS || code == UNIST_CODE_PROGRESS) progress.push_back(value);
    };

    // The first byte picks the code page and the size of the reads.
    const unsigned codePage = size > 0 && (data[0] & 1) ? 936 : 65001;
    const size_t readSize = size > 0 ? 1 + data[0] % 64 : 1;
    StatusLineReader reader;
    std::string lines;
    for (size_t at = 0; at < text.size(); at += readSize) {
        lines += reader.Take(text.substr(at, readSize), codePage);
        if (at % (3 * readSize) == 0) lines += reader.Flush(codePage, false);
    }
    lines += reader.Flush(codePage, true);
    Expect(platform::IsValidUtf8(lines));

    CInstaller installer(record, "\"/nonexistent/setup\"", "/nonexistent/product", false, false,
                         false);
    Expect(IsFinalResult(installer.Parse(lines)));
    CUninstaller uninstaller(record, "/nonexistent/uninst", "/nonexistent/product");
    Expect(IsFinalResult(uninstaller.Parse(lines)));

    for (const double scale : {0.7, 0.0, 1.0}) {
        InstallProgress bar(scale);
        for (const double value : progress) {
            const int download = bar.OnDownloadProgress(value);
            const int install = bar.OnInstallProgress(value);
            Expect(download >= 0 && download <= 100 && install >= 0 && install <= 100);
        }
    }
    return 0;
}
