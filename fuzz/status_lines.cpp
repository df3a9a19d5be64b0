// The status lines of a setup package and of an old uninstaller: the bytes are
// one decoded chunk of output, parsed by both runners as they parse it, and
// every progress value goes through the progress bar's formulas.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/install_events.h"
#include "install/install_progress.h"
#include "install/installer.h"
#include "install/uninstaller.h"

namespace {

void Expect(bool condition) {
    if (!condition) std::abort();
}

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

    CInstaller installer(record, "\"/nonexistent/setup\"", "/nonexistent/product", false, false,
                         false);
    Expect(IsFinalResult(installer.Parse(text)));
    CUninstaller uninstaller(record, "/nonexistent/uninst", "/nonexistent/product");
    Expect(IsFinalResult(uninstaller.Parse(text)));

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
