// vantyx-installer: downloads the Vantyx audio editor's setup package, runs it
// silently and follows it to the end.

#include <iostream>
#include <string>
#include <vector>

#include "app/apply_command_line.h"
#include "app/command_line_args.h"
#include "app/installer_config.h"
#include "app/usage_text.h"
#include "download/downloader_factory.h"
#include "download/package_key_refusal.h"
#include "install/named_mutex.h"
#include "platform/console.h"
#include "platform/process_info.h"
#include "unattended/unattended_install.h"
#ifdef VANTYX_HAS_WINDOW
#include "skinui/gtk_first_frame.h"
#include "skinui/gtk_host.h"
#include "skinui/skin_preload.h"
#include "ui/main_wnd.h"
#include "ui/package_key_dialog.h"
#include "ui/skin_descriptor.h"
#include "ui/window_shadow.h"
#endif

namespace {
// Held while a copy of the installer runs; a second copy leaves at once.
constexpr const char* kSingleInstanceName = "Installer_VantyxAudioEditor";

#ifdef VANTYX_HAS_WINDOW
// The installer as a user sees it: the main window, run modally until it closes.
int RunWindow() {
    skinui::SkinPreload preload("ZIPRES", SkinDescriptor().resourceId,
                                {CMainWnd::kWelcomeBackground});
    const bool opened = skinui::GtkHost::Open(nullptr, nullptr);
    preload.EnvironmentSettled();
    if (!opened) {
        std::cerr << "vantyx-installer: cannot open a display for the installer window; "
                     "run the quick install unattended with -silent=true\n";
        return 1;
    }
    skinui::ReportFirstFrameIfAsked();
    skinui::GtkHost host;
    CWindowShadow::Initialize(host);
    if (!ConfirmPackageKey(host, InstallerConfig().m_PackagePublicKey)) {
        std::cerr << PackageKeyRefusal(InstallerConfig().m_PackagePublicKey) << '\n';
        return kExitDownloadFailed;
    }
    {
        CMainWnd window;
        if (window.Create(host)) window.ShowModal();
        // Leaving the scope destroys the orchestrator, which waits for a
        // running package or removal.
    }
    return 0;
}
#else
// A build without the window (the Windows build, for now) installs unattended only.
int RunWindow() {
    std::cerr << "vantyx-installer: the installer window is not part of this build; "
                 "run the quick install unattended with -silent=true\n";
    return 1;
}
#endif
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    if (AsksForHelp(arguments)) {
        std::cout << UsageText("vantyx-installer");
        return 0;
    }
    const CommandLineArgs args(arguments);
    CInstallerConfig& config = InstallerConfig();

    // A distributor's check of the configuration runs beside an installer.
    if (args.GetBool("-printconfig")) {
        ApplyCommandLine(config, args);
        config.Print(std::cout);
        return 0;
    }

    Utils::NamedMutex instance(kSingleInstanceName);
    instance.Acquire();
    if (!instance.IsHeld()) return kExitAlreadyRunning;
    ApplyCommandLine(config, args);

    int exitCode = 0;
    if (args.GetBool("-silent")) {
        exitCode = RunUnattendedInstall(config, args, stdout, stderr,
                                        platform::StandardOutputIsTerminal());
    } else {
        exitCode = RunWindow();
    }
    // A download thread may still be on its way out after its last event.
    WaitForDownloaders();
    instance.Release();
    return exitCode;
}
