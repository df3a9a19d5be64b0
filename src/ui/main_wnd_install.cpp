// Starting an installation: the checks, the network probe and the hand-over
// to the orchestrator.

#include "app/check_network.h"
#include "app/installer_config.h"
#include "install/download_installer.h"
#include "install/pre_install_checks.h"
#include "platform/clock.h"
#include "skinui/paint_manager.h"
#include "skinui/tab_layout.h"
#include "ui/language_loader.h"
#include "ui/main_wnd.h"

namespace {

constexpr const char* kPoorNetworkText = "当前网络环境较差，请在网络通畅时进行安装";

// The check's message and caption in the interface language (the low-space
// message already is).
void LocaliseRefusal(PreInstallCheck& check) {
    // The text from the language table replaces the message when it has one, and the check's own
    // message stays as the fallback; the caption is replaced the same way in every case.
    if (check.verdict == PreInstallVerdict::kUninstallerRunning ||
        check.verdict == PreInstallVerdict::kProductRunning) {
        check.message = LanguageTextOr(kProductRunningTextId, check.message);
    } else if (check.verdict == PreInstallVerdict::kInvalidFolder) {
        check.message = LanguageTextOr(kInvalidFolderTextId, check.message);
    }
    check.caption = LanguageTextOr(kNoticeCaptionTextId, check.caption);
}

}  // namespace

// An uninstaller that is running closes the window only when an earlier installation exists, while
// a running product always closes it. Any other refusal shows its box and sends the install
// notification as unusable.
void CMainWnd::StartInstall(const std::string& folder, bool createDesktopShortcut,
                            bool createQuickLaunch) {
    // A second click while one installation is checked or runs changes nothing.
    if (m_CheckingNetwork || m_pInstaller->IsRunning()) return;
    const CInstallerConfig& config = InstallerConfig();
    PreInstallCheck check = RunPreInstallChecks(
        folder, config.m_InsNew, GetLanguageText(kLowDiskSpaceTextId).value_or(std::string()));
    LocaliseRefusal(check);
    switch (check.verdict) {
        case PreInstallVerdict::kUninstallerRunning:
            ShowBox(check.dialog, check.message.c_str(), check.caption.c_str());
            if (record_.m_HasExistingInstall) RequestClose();
            return;
        case PreInstallVerdict::kProductRunning:
            ShowBox(check.dialog, check.message.c_str(), check.caption.c_str());
            RequestClose();
            return;
        default:
            break;
    }
    // The custom install button stays disabled through the checks and the probe; OnInstallNotify
    // enables it again.
    if (customeInstallBtn_) customeInstallBtn_->SetEnabled(false);
    if (!check.Passed()) {
        ShowBox(check.dialog, check.message.c_str(), check.caption.c_str());
        SendInstallNotify(false, false);
        return;
    }

    // An empty uninstaller path is passed when the record keeps the previous installation at this
    // folder.
    record_.m_InstalledDir = folder;
    const std::string uninstaller =
        record_.KeepsPreviousInstall(folder) ? std::string() : record_.m_RecordedUninstallerPath;
    m_pInstaller->SetInstallParams(config.m_DownloadUrl, record_.m_RecordedInstallDir, uninstaller,
                                   folder, createDesktopShortcut, createQuickLaunch,
                                   record_.m_IsAdminAccount, record_.m_IsElevated,
                                   GetLanguageCode());
    if (config.m_IsCheckNet) {
        if (m_pCheckNetThread) m_pCheckNetThread->Join();  // it has reported, so it ends
        // The flag is set before the thread starts, so a click in between is refused by the guard
        // at the top.
        m_CheckingNetwork = true;
        m_pCheckNetThread =
            std::make_unique<Utils::Thread>("ABDEF", [this] { CheckNetworkThread(); });
        m_pCheckNetThread->Resume();
    } else {
        SendInstallNotify(true, true);
    }
}

// This runs on the probe thread and hands the verdict to the window as a "checknet" notification
// instead of touching its controls from here.
void CMainWnd::CheckNetworkThread() {
    const uint32_t verdict = Utils::CheckNetwork();
    skinui::Notification notification;
    notification.type = "checknet";
    notification.sender = GetPaintManager().GetRoot();
    notification.timestamp = platform::TickCountMs();
    notification.wParam = verdict;
    GetPaintManager().SendNotify(std::move(notification), true);
}

void CMainWnd::OnCheckNetwork(uint32_t verdict) {
    m_CheckingNetwork = false;
    // Only the upper 16 bits decide. For example, 0x00010000 is poor and 0x0000FFFF counts as
    // usable.
    const bool poor = (verdict >> 16) != 0;
    if (poor) {
        ShowBox("MessageBox2Wnd.xml", LanguageTextOr(kPoorNetworkTextId, kPoorNetworkText).c_str(),
                LanguageTextOr(kNoticeCaptionTextId, kCheckCaption).c_str());
    }
    SendInstallNotify(!poor, false);
}

// The usable flag travels as wParam 1 or 0.
void CMainWnd::SendInstallNotify(bool usable, bool async) {
    skinui::Notification notification;
    notification.type = "install";
    notification.sender = GetPaintManager().GetRoot();
    notification.timestamp = platform::TickCountMs();
    notification.wParam = usable ? 1 : 0;
    GetPaintManager().SendNotify(std::move(notification), async);
}

void CMainWnd::OnInstallNotify(bool networkUsable) {
    if (networkUsable && !m_pInstaller->IsRunning()) {
        // The page remembered here is where download and uninstall failures return to and what a
        // retry repeats.
        m_PrevPage = CurrentPage();
        SelectPage(kInstallingPage);
        m_pInstaller->Start();
    }
    // The button is enabled again whether or not the installation started.
    if (customeInstallBtn_) customeInstallBtn_->SetEnabled(true);
}
