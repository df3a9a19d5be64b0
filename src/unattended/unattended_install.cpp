/*
 * Runs the installation without a window. First the package key, the pre-install checks and the
 * optional network check must pass. A session then starts CDownloadInstaller and reads its events
 * from an InstallEventQueue. The events become stage lines, a progress bar with speed, and the
 * stored install folder and uninstaller path. Each path ends in an exit code, and any failure text
 * is written to err once the bar's line is closed.
 */
#include "unattended/unattended_install.h"

#include <chrono>
#include <filesystem>

#include "app/check_network.h"
#include "app/localisation.h"
#include "download/package_key_refusal.h"
#include "install/download_installer.h"
#include "install/install_progress.h"
#include "install/pre_install_checks.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "records/analytics_state.h"
#include "records/failure_diagnostics.h"
#include "records/install_record.h"
#include "unattended/download_speed.h"
#include "unattended/install_event_queue.h"
#include "unattended/progress_display.h"

namespace {

constexpr const char* kPoorNetworkText = "当前网络环境较差，请在网络通畅时进行安装";
constexpr const char* kInstallFailedText = "安装失败";
constexpr const char* kDownloadFailedText = "下载安装包失败";

// The folder to install into: the one asked for (made absolute), the
// recorded one in update mode, else the default.
std::string ChooseFolder(const CommandLineArgs& args, bool updateMode, InstallRecord& record) {
    // Computed before the -installdir check, so the account is probed on every path.
    const std::string defaultFolder = record.GetDefaultInstallDir();  // also probes the account
    // An -installdir that is present but empty falls through to update mode or the default folder.
    if (args.Has("-installdir") && !args.GetString("-installdir").empty()) {
        std::error_code ignored;
        return platform::PathToUtf8(std::filesystem::absolute(
            platform::PathFromUtf8(args.GetString("-installdir")), ignored));
    }
    if (updateMode && record.m_HasExistingInstall) return record.m_RecordedInstallDir;
    return defaultFolder;
}

// Follows one installation from the orchestrator's first event to its end.
class UnattendedSession {
public:
    UnattendedSession(const CInstallerConfig& config, InstallRecord& record, std::FILE* out,
                      std::FILE* err, bool terminal)
        : config_(config),
          record_(record),
          out_(out),
          err_(err),
          progress_(config.m_DownloadScale),
          display_(out, terminal) {}

    int Run(const std::string& folder, const std::string& uninstaller,
            const std::string& language) {
        // The orchestrator's events go to queue_, which the loop below drains on this thread.
        CDownloadInstaller orchestrator(queue_.Poster(), "", "", "", true, true, true);
        orchestrator.SetInstallParams(config_.m_DownloadUrl, record_.m_RecordedInstallDir,
                                      uninstaller, folder, true, true, record_.m_IsAdminAccount,
                                      record_.m_IsElevated, language);
        orchestrator.Start();
        DownloadSpeed speed(orchestrator.PackagePath());
        int exitCode = -1;
        // Handle returns -1 while the installation goes on, so any code of zero or more ends the
        // loop.
        while (exitCode < 0) {
            InstallEventQueue::Event event;
            // The 250 ms timeout lets the loop refresh the speed and the stage lines even when no
            // progress events arrive.
            if (!queue_.Pop(event, std::chrono::milliseconds(250))) {
                if (downloading_) {
                    NameDownloadStages(orchestrator, false);
                    // The bar follows its stage's line.
                    if (downloadNamed_) {
                        display_.ShowDownload(downloadPercent_,
                                              speed.Sample(platform::TickCountMs()));
                    }
                }
                continue;
            }
            exitCode = Handle(event, orchestrator, speed);
        }
        // The bar's line is closed first, so the final lines start on a line of their own.
        display_.Finish();
        if (exitCode == kExitInstalled) {
            std::fprintf(out_, "installed into %s\n", record_.m_InstalledDir.c_str());
        }
        ReportFailure();
        return exitCode;
    }

private:
    // Acts on one event; the exit code when it ends the installation, else -1.
    int Handle(const InstallEventQueue::Event& e, CDownloadInstaller& orchestrator, DownloadSpeed& speed) {
        switch (e.code) {
            case UNIST_CODE_START:
            case UNIST_CODE_PROGRESS:
                if (!removalNamed_) {
                    removalNamed_ = true;
                    display_.ShowStage("removing the old version from " +
                                       record_.m_RecordedInstallDir);
                }
                break;
            case DL_CODE_START:
                downloading_ = true;
                // Clearing these flags lets a restarted download name its stages again.
                downloadNamed_ = verifyNamed_ = false;
                downloadStartMs_ = platform::TickCountMs();
                break;
            case DL_CODE_PROGRESS:
                NameDownloadStages(orchestrator, true);
                // A value of 1.0 or more counts as a finished download, even before the on-disk
                // size reaches the expected length.
                if (e.value >= 1.0) NameStage(verifyNamed_, "verifying");
                downloadPercent_ = progress_.OnDownloadProgress(e.value);
                display_.ShowDownload(downloadPercent_, speed.Sample(platform::TickCountMs()));
                break;
            case DL_CODE_SUCCESS:
                NameDownloadStages(orchestrator, true);
                NameStage(verifyNamed_, "verifying");
                downloading_ = false;
                break;
            case DL_CODE_MESSAGE:
                // The stages are named before the note, so the message appears below their lines
                // rather than above them.
                NameDownloadStages(orchestrator, true);
                NameStage(verifyNamed_, "verifying");
                FailureDiagnostics::BuildErrorSummary(e.value, e.text);
                Note(e.text);
                break;
            case DL_CODE_FAIL: {
                NameDownloadStages(orchestrator, true);
                FailureDiagnostics::BuildFailureDiagnostics(e.value, e.text, orchestrator.PackagePath());
                failure_ = kDownloadFailedText;
                // For example, code 7 with reason "timeout" gives kDownloadFailedText + " (7):
                // timeout".
                if (e.value != 0) failure_ += " (" + std::to_string(static_cast<long>(e.value)) + ")";
                const std::string reason = orchestrator.DownloadFailureReason();
                if (!reason.empty()) failure_ += ": " + reason;
                return kExitDownloadFailed;
            }
            case IST_CODE_START:
                // This stops the timeout refresh in Run from drawing download progress during
                // installation.
                downloading_ = false;
                display_.ShowStage("installing");
                // This is written with the folder known at start; it is written again on success,
                // after IST_INFO_INSTPATH may have replaced the folder.
                AnalyticsState::WriteSetIni(record_.m_InstalledDir);
                break;
            case IST_CODE_PROGRESS: display_.ShowInstall(progress_.OnInstallProgress(e.value)); break;
            case IST_INFO_INSTPATH: record_.m_InstalledDir = e.text; break;
            case IST_INFO_UNINSTEP: record_.m_ReportedUninstallerPath = e.text; break;
            case IST_INFO_MESSAGE: Note(e.text); break;
            case IST_CODE_SUCCESS:
                // The bar is drawn full before "done" closes its line.
                display_.ShowInstall(100);
                display_.ShowStage("done");
                record_.WriteInstallRecord();
                AnalyticsState::WriteSetIni(record_.m_InstalledDir);
                return kExitInstalled;
            case IST_CODE_FAIL:
                FailureDiagnostics::BuildErrorSummary(e.value, e.text);
                failure_ = e.text.empty() ? kInstallFailedText : e.text;
                // Without a text of its own the package could not be started.
                if (e.text.empty() && e.value == 2) {
                    failure_ += ": cannot start the setup package " + orchestrator.PackagePath();
                }
                return kExitPackageFailed;
            case UNIST_CODE_FAIL:
            case UNIST_CODE_ERROR:
                // The text starts with kProductRunningText, and the event's own text, or a note on
                // code 2, follows on the next line.
                failure_ = kProductRunningText;
                if (!e.text.empty()) {
                    failure_ += "\n" + e.text;
                } else if (e.value == 2) {
                    failure_ += "\ncannot start the old version's uninstaller";
                }
                return kExitRemovalFailed;
            default: break;
        }
        return -1;
    }

    // "downloading N MiB" once the length is known (or a second has passed
    // without it, or `now` asks for the line at once), then "verifying" once
    // every byte is on disk.
    void NameDownloadStages(const CDownloadInstaller& orchestrator, bool now) {
        const uint64_t bytes = orchestrator.ExpectedDownloadBytes();
        // Run calls this with now false, so the line waits for a length or one second. The event
        // handlers pass true and name the stage at once.
        if (!downloadNamed_ &&
            (bytes > 0 || now || platform::TickCountMs() - downloadStartMs_ >= 1000)) {
            char size[32] = "";
            // For example, 52,428,800 expected bytes gives " 50.0 MiB". An unknown length leaves
            // the size off.
            if (bytes > 0) std::snprintf(size, sizeof size, " %.1f MiB", bytes / 1048576.0);
            NameStage(downloadNamed_, std::string("downloading") + size);
        }
        // Checked on every call, including timeouts, so verifying can be announced before any
        // event says the download finished.
        if (bytes > 0 && DownloadSpeed::BytesOnDisk(orchestrator.PackagePath()) >= bytes) {
            NameStage(verifyNamed_, "verifying");
        }
    }

    void NameStage(bool& named, const std::string& stage) {
        // Each flag allows its stage line once, until DL_CODE_START clears it.
        if (named) return;
        named = true;
        display_.ShowStage(stage);
    }

    // Messages wait until the bar's line is closed, so that they stay readable.
    void Note(const std::string& text) {
        display_.Finish();
        std::fprintf(err_, "%s\n", text.c_str());
        std::fflush(err_);
    }

    void ReportFailure() {
        // Nothing is printed on success, where failure_ stays empty.
        if (failure_.empty()) return;
        std::fprintf(err_, "%s\n", failure_.c_str());
        std::fflush(err_);
    }

    const CInstallerConfig& config_;
    InstallRecord& record_;
    std::FILE* out_;
    std::FILE* err_;
    InstallProgress progress_;
    ProgressDisplay display_;
    InstallEventQueue queue_;
    bool downloading_ = false;
    bool removalNamed_ = false;
    bool downloadNamed_ = false;
    bool verifyNamed_ = false;
    uint32_t downloadStartMs_ = 0;
    int downloadPercent_ = 0;
    std::string failure_;
};

}  // namespace

int RunUnattendedInstall(const CInstallerConfig& config, const CommandLineArgs& args,
                         std::FILE* out, std::FILE* err, bool terminal) {
    // No package could be verified with a key that does not decode.
    if (const std::string refusal = PackageKeyRefusal(config.m_PackagePublicKey);
        !refusal.empty()) {
        std::fprintf(err, "%s\n", refusal.c_str());
        // The key is checked before the install record is read, so a bad key ends the run before
        // any folder is chosen.
        return kExitDownloadFailed;
    }
    InstallRecord record;
    record.ReadInstallRecord();
    const std::string folder = ChooseFolder(args, config.m_InsNew, record);

    const PreInstallCheck check = RunPreInstallChecks(folder, config.m_InsNew);
    if (!check.Passed()) {
        std::fprintf(err, "%s\n", check.message.c_str());
        return kExitCheckRefused;
    }
    // This check runs only when the configuration asks for it. A CheckNetwork result above 65535
    // refuses the installation.
    if (config.m_IsCheckNet && Utils::CheckNetwork() > 65535) {
        std::fprintf(err, "%s\n", kPoorNetworkText);
        return kExitCheckRefused;
    }

    // Set before the session starts, so IST_CODE_START has a folder before any IST_INFO_INSTPATH
    // arrives.
    record.m_InstalledDir = folder;
    const std::string uninstaller =
        record.KeepsPreviousInstall(folder) ? std::string() : record.m_RecordedUninstallerPath;
    // The package hears of a language only when one was asked for.
    const std::string language = args.Has("-language") ? LanguageCodeOf(config.m_Language) : "";
    UnattendedSession session(config, record, out, err, terminal);
    return session.Run(folder, uninstaller, language);
}
