// A command text as a user or a calling program may write it: split by the
// Windows rules, read as options, applied to the configuration, and the
// configured download share used by the progress bar.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/apply_command_line.h"
#include "app/command_line_args.h"
#include "app/command_line_split.h"
#include "app/installer_config.h"
#include "install/install_progress.h"
#include "expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& argument : SplitCommandLine(text)) {
        Expect(argument.size() <= text.size());
    }

    const CommandLineArgs args = CommandLineArgs::FromCommandText(text);
    CInstallerConfig config("");
    ApplyCommandLine(config, args);
    args.GetInt("-downloadtype");
    args.GetBool("-insnew");

    InstallProgress bar(config.m_DownloadScale);
    for (const double fraction : {0.0, 0.5, 1.0}) {
        const int download = bar.OnDownloadProgress(fraction);
        const int install = bar.OnInstallProgress(fraction);
        Expect(download >= 0 && download <= 100 && install >= 0 && install <= 100);
    }
    return 0;
}
