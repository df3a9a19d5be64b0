// The main window's set-up, its pages and its messages.

#include "ui/main_wnd.h"

#include <strings.h>

#include "app/debug_log.h"
#include "app/installer_config.h"
#include "install/download_installer.h"
#include "install/find_process.h"
#include "install/pre_install_checks.h"
#include "platform/file_system.h"
#include "platform/shell_open.h"
#include "skinui/check_box.h"
#include "skinui/combo.h"
#include "skinui/container.h"
#include "skinui/label.h"
#include "skinui/paint_manager.h"
#include "skinui/progress.h"
#include "skinui/tab_layout.h"
#include "ui/language_loader.h"
#include "ui/message_box.h"
#include "ui/product_texts.h"
#include "ui/sequence_controls.h"

namespace {

constexpr int kIconResource = 145;

// A page's look: the background of winCtn_ and the page of the title tab to show.
struct PageLook {
    const char* background;
    int titlePage;  // -1: the title stays as it is
};
// Indexed by main page numbers 0 to 3; every other page takes kOtherPageLook.
constexpr PageLook kPageLooks[] = {
    {"res\\mainWnd\\bg1.png", 1},
    {"res\\mainWnd\\bg2.png", 1},
    {"res\\mainWnd\\bg3.png", -1},
    {"res\\mainWnd\\bg4.png", 2},
};
constexpr PageLook kOtherPageLook = {"res\\mainWnd\\bg1.png", 0};

// Calls visit for every animated control in a tree.
template <typename Visit>
void ForEachSequenceControl(skinui::Control* control, const Visit& visit) {
    if (!control) return;
    // A control can match several of these casts, and each match is handled. Containers are walked
    // depth-first in child order.
    if (auto* label = dynamic_cast<CSequenceLabelUI*>(control)) visit(*label);
    if (auto* button = dynamic_cast<CSequenceButtonUI*>(control)) visit(*button);
    if (auto* container = dynamic_cast<skinui::Container*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i)
            ForEachSequenceControl(container->GetItemAt(i), visit);
    }
}

CSequenceLabelUI* AsSequenceLabel(skinui::Control* control) {
    // Checks the class name rather than casting, so only a control reporting exactly
    // CSequenceLabelUI's name is returned.
    if (!control || control->GetClass() != CSequenceLabelUI::kClassName) return nullptr;
    return static_cast<CSequenceLabelUI*>(control);
}

}  // namespace

CMainWnd::CMainWnd()
    : CSkinFrame(SkinDescriptor::ForSkinFile("MainWnd.xml")),
      m_StartUrl(kTutorialPageAddress),
      m_Progress(InstallerConfig().m_DownloadScale) {}

CMainWnd::~CMainWnd() {
    // A pending later-startup idle holds this pointer, so it is removed before the object goes.
    if (m_LaterStartupSource) g_source_remove(m_LaterStartupSource);
    // The orchestrator waits for a running package or removal; after it no
    // worker posts to us any more.
    m_pInstaller.reset();
    // Joined before the thread object is reset, so it is not destroyed while still running.
    if (m_pCheckNetThread) m_pCheckNetThread->Join();
    m_pCheckNetThread.reset();
}

std::unique_ptr<skinui::Control> CMainWnd::CreateControl(std::string_view className) {
    // strncasecmp compares only className.size() bytes, so the size check is what rejects a mere
    // prefix of the class name. Matching is case-insensitive. Any other name returns null.
    if (strncasecmp(className.data(), CSequenceButtonUI::kClassName, className.size()) == 0 &&
        className.size() == std::string_view(CSequenceButtonUI::kClassName).size()) {
        return std::make_unique<CSequenceButtonUI>();
    }
    if (strncasecmp(className.data(), CSequenceLabelUI::kClassName, className.size()) == 0 &&
        className.size() == std::string_view(CSequenceLabelUI::kClassName).size()) {
        return std::make_unique<CSequenceLabelUI>();
    }
    return nullptr;
}

void CMainWnd::BindControls() {
    skinui::PaintManager& pm = GetPaintManager();
    const auto find = [&pm](const char* name) { return pm.FindControl(name); };
    const auto tab = [&find](const char* name) {
        skinui::Control* control = find(name);
        // A control with this name that is not a TabLayout gives null.
        return control && control->GetClass() == "TabLayout"
                   ? static_cast<skinui::TabLayout*>(control)
                   : nullptr;
    };
    const auto check = [&find](const char* name) {
        return dynamic_cast<skinui::CheckBox*>(find(name));
    };
    winCtn_ = find("winCtn");
    titleTab_ = tab("titleTabLt");
    mainTab_ = tab("mainTabLt");
    defaultInstallBtn_ = find("defaultInstallBtn");
    customeInstallBtn_ = find("customeInstallBtn");
    customeBtn_ = find("customeBtn");
    treatyBtn_ = find("treatyBtn");
    backBtn_ = find("backBtn");
    treatyCb_ = check("treatyCb");
    serviceCb_ = check("serviceCb");
    chDirBtn_ = find("chDirBtn");
    installDirEdit_ = find("installDirEdit");
    openProduceBtn_ = find("openProduceBtn");
    progressLb_ = find("progressLb");
    titleGrpCtn_ = find("titleGrpCtn");
    createDSCb_ = check("createDSCb");
    createQSCb_ = check("createQSCb");
    progressAnLb_ = find("progressAnLb");
    finishedLbl_ = find("finishedLbl");
    installPrg_ = dynamic_cast<skinui::Progress*>(find("installPrg"));
    tipLbl_ = find("tipLbl");
    softNameLbl_ = find("softNameLbl");
    installLogo_ = find("installLogo");
    languageCombo_ = dynamic_cast<skinui::Combo*>(find("languageCombo"));
    languageCtn_ = find("languageCtn");
    // Missing controls are only logged, not fatal.
    if (!mainTab_ || !treatyCb_ || !treatyBtn_ || !customeBtn_ || !customeInstallBtn_ ||
        !installDirEdit_ || !createDSCb_ || !createQSCb_ || !progressLb_ || !installPrg_) {
        DEBUG_LOG("the layout %s lacks controls the window needs", GetSkinFile().c_str());
    }
}

void CMainWnd::FitLabelsToProductName() {
    for (const char* name : {"softNameLbl", "bTitleLbl1", "bTitleLbl2", "bTitleLbl3"}) {
        auto* label = dynamic_cast<skinui::Label*>(GetPaintManager().FindControl(name));
        if (!label) continue;
        // Each label found is sized to the measured width of the product name and then given that
        // name as its text.
        const skinui::Size size = GetPaintManager().MeasureText(
            kProductDisplayName, label->GetFont(), label->GetTextStyle(), 0);
        label->SetFixedWidth(size.cx);
        label->SetText(kProductDisplayName);
    }
}

void CMainWnd::InitWindow() {
    CSkinFrame::InitWindow();
    if (GetNative()) GetNative()->SetTitle(kProductDisplayName);
    // Must run before anything below that uses the cached control pointers.
    BindControls();
    // Runs before any page change, so animations on hidden pages start paused.
    PauseHiddenAnimations();
    if (languageCombo_) InitLanguageCombo();
    // The installer reports only through PostInstallEvent, which queues the event for this window.
    m_pInstaller = std::make_unique<CDownloadInstaller>(
        [this](int32_t code, double value, std::string_view text) {
            PostInstallEvent(code, value, text);
        },
        "", "", "", true, true, true);
    record_.ReadInstallRecord();
    const std::string defaultFolder = record_.GetDefaultInstallDir();
    if (installDirEdit_) installDirEdit_->SetText(defaultFolder);
    CenterWindow();
    FocusPageDefault();
    // Handled last, once the window is centred and focused, since this path may show message boxes
    // or request closing.
    if (record_.m_HasExistingInstall) HandleExistingInstall();
}

void CMainWnd::ScheduleLaterStartup() {
    // At most one pending idle, and none once the work is done.
    if (m_LaterStartupDone || m_LaterStartupSource) return;
    // Below the priority of drawing: it runs once the frame being drawn is done.
    m_LaterStartupSource =
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &CMainWnd::OnLaterStartup, this, nullptr);
}

gboolean CMainWnd::OnLaterStartup(gpointer self) {
    auto* window = static_cast<CMainWnd*>(self);
    // Cleared first so FinishLaterStartup does not remove the source now running, which removes
    // itself by returning G_SOURCE_REMOVE.
    window->m_LaterStartupSource = 0;
    window->FinishLaterStartup();
    return G_SOURCE_REMOVE;
}

void CMainWnd::FinishLaterStartup() {
    // Runs once, either from the idle or earlier from a page change, whichever comes first. The
    // later call does nothing, and any pending idle is removed.
    if (m_LaterStartupDone) return;
    m_LaterStartupDone = true;
    if (m_LaterStartupSource) {
        g_source_remove(m_LaterStartupSource);
        m_LaterStartupSource = 0;
    }
    SetIcon(kIconResource);
    FitLabelsToProductName();
}

void CMainWnd::HandleExistingInstall() {
    const std::string& folder = record_.m_RecordedInstallDir;
    const int language = LoadInstalledLanguage(folder);
    // The recorded language is selected with notify set, so the combo's usual selection handling
    // runs.
    if (languageCombo_) languageCombo_->SelectItem(language, true);
    // With the config's new-install flag set, the installer reinstalls into the recorded folder
    // without asking.
    if (InstallerConfig().m_InsNew) {
        StartInstall(folder, true, true);
        return;
    }
    // If the product is running, a notice is shown and the window closes.
    if (Utils::FindProcess(kProductExecutableName) != 0) {
        ShowBox("MessageBox1Wnd.xml",
                LanguageTextOr(kProductRunningTextId, kProductRunningText).c_str(),
                LanguageTextOr(kNoticeCaptionTextId, kCheckCaption).c_str());
        RequestClose();
        return;
    }
    // OK reinstalls into the recorded folder. Cancel starts the installed program and closes. Any
    // other result just closes.
    switch (ShowMessageBox("InstalledPathTipWnd.xml", *this)) {
        case CMessageBoxWnd::kResultOk:
            StartInstall(folder, true, true);
            break;
        case CMessageBoxWnd::kResultCancel:
            m_ExePath = folder + "/" + kProductExecutableName;
            platform::StartProgramDetached(m_ExePath);
            RequestClose();
            break;
        default:
            RequestClose();
            break;
    }
}

int CMainWnd::CurrentPage() const {
    return mainTab_ ? mainTab_->GetCurSel() : -1;
}

void CMainWnd::SelectPage(int page) {
    if (mainTab_) mainTab_->SelectItem(page, true);
}

void CMainWnd::OnPageSelected() {
    FinishLaterStartup();  // another page may show what it holds
    const int page = CurrentPage();
    // For example, page 2 shows bg3 and keeps the title as it is, while page 5 shows bg1 with
    // title page 0.
    const PageLook& look = page >= 0 && page < 4 ? kPageLooks[page] : kOtherPageLook;
    if (winCtn_) winCtn_->SetBkImage(look.background);
    // Quietly: a "tabselect" from the title would only bring us back here.
    if (titleTab_ && look.titlePage >= 0) titleTab_->SelectItem(look.titlePage, false);
    // The progress animation starts on the installing page. Its timer is stopped on the finished
    // page, where the finished animation starts instead.
    if (page == kInstallingPage) {
        if (CSequenceLabelUI* animation = AsSequenceLabel(progressAnLb_)) animation->Start();
    } else if (page == kFinishedPage) {
        if (AsSequenceLabel(progressAnLb_)) {
            GetPaintManager().KillTimer(progressAnLb_, SequenceAnimation::kTimerId);
        }
        if (CSequenceLabelUI* animation = AsSequenceLabel(finishedLbl_)) animation->Start();
    }
    // Runs after the starts above, so animations on the other pages are paused and those on the
    // shown page resumed.
    PauseHiddenAnimations();
    if (titleGrpCtn_) titleGrpCtn_->SetVisible(page != kInstallingPage);
    if (installLogo_) installLogo_->SetVisible(page == kInstallingPage);
    if (backBtn_) backBtn_->SetVisible(page == kCustomPage);
    // The language may change only before the installation starts.
    if (languageCtn_) languageCtn_->SetVisible(page == kWelcomePage || page == kCustomPage);
    FocusPageDefault();
}

void CMainWnd::FocusPageDefault() {
    // Return does what each page is for; the installing page takes no keys.
    skinui::Control* target = nullptr;
    switch (CurrentPage()) {
        case kWelcomePage:
            target = defaultInstallBtn_;
            break;
        case kCustomPage:
            target = customeInstallBtn_;
            break;
        case kFinishedPage:
            target = openProduceBtn_;
            break;
        default:
            break;
    }
    // Every other page, the installing page among them, sets the focus to null.
    GetPaintManager().SetFocus(target);
}

void CMainWnd::PauseHiddenAnimations() {
    if (!mainTab_) return;
    // -1 matches no page, so a minimised or hidden window pauses every animation.
    const int shown = m_OutOfSight ? -1 : CurrentPage();
    for (int page = 0; page < mainTab_->GetCount(); ++page) {
        // The generic lambda serves both sequence control types.
        ForEachSequenceControl(mainTab_->GetItemAt(page), [&](auto& animated) {
            if (page == shown) {
                animated.Resume();
            } else {
                animated.Pause();
            }
        });
    }
}

void CMainWnd::Notify(skinui::Notification& notification) {
    const std::string& type = notification.type;
    if (type == skinui::kNotifyTabSelect) {
        OnPageSelected();
    } else if (type == skinui::kNotifySelectChanged) {
        OnConsentChanged(notification.sender);
    } else if (type == "checknet") {
        OnCheckNetwork(static_cast<uint32_t>(notification.wParam));
    } else if (type == "install") {
        OnInstallNotify(notification.wParam != 0);
    } else if (type == skinui::kNotifyItemSelect && languageCombo_ &&
               notification.sender == languageCombo_) {
        ApplyLanguage(languageCombo_->GetCurSel());
    } else if (type == skinui::kNotifyTimer && notification.sender &&
               notification.sender == GetPaintManager().GetRoot()) {
        OnTimer(static_cast<unsigned>(notification.wParam));
    }
    // Every notification, handled here or not, also goes to the base class.
    CSkinFrame::Notify(notification);
}

bool CMainWnd::HandleMessage(const skinui::WindowMessage& message) {
    // Every paint asks to schedule the later startup; ScheduleLaterStartup ignores all but the
    // first request.
    if (message.type == skinui::Message::kPaint) ScheduleLaterStartup();
    // A minimised or hidden window shows no page: its animations wait.
    if (message.type == skinui::Message::kSize || message.type == skinui::Message::kShowWindow) {
        // For a size message, out of sight means minimised; for a show message, wParam 0 means
        // hidden.
        const bool outOfSight = message.type == skinui::Message::kSize
                                    ? message.wParam == skinui::kSizeMinimized
                                    : message.wParam == 0;
        if (outOfSight != m_OutOfSight) {
            m_OutOfSight = outOfSight;
            PauseHiddenAnimations();
        }
    }
    // Returning true while the installing page shows skips the default close handling, so the
    // window stays open.
    if (message.type == skinui::Message::kClose && CurrentPage() == kInstallingPage) return true;
    return CSkinFrame::HandleMessage(message);
}

void CMainWnd::HandleCustomMessage(const skinui::WindowMessage& message) {
    // Each event message takes one event off the shared queue under eventsMutex_ and handles it
    // outside the lock. An empty queue makes the message a no-op.
    if (message.customId == WM_INSTALL_EVENT) {
        InstallEvent event;
        {
            std::lock_guard<std::mutex> lock(eventsMutex_);
            if (events_.empty()) return;
            event = std::move(events_.front());
            events_.pop_front();
        }
        OnWorkerEvent(event);
    } else if (message.customId == kCloseRequest) {
        if (CurrentPage() == kInstallingPage) return;  // the installation runs on
        // The close code arrives in wParam; RequestClose sends 1.
        Close(static_cast<int>(message.wParam));
    } else {
        CSkinFrame::HandleCustomMessage(message);
    }
}

void CMainWnd::RequestClose() {
    // Posted rather than closing now, so the current handler finishes first. By then the close is
    // dropped if the installing page is showing.
    PostCustomMessage(kCloseRequest, 1);
}

int CMainWnd::ShowBox(const std::string& layout, const char* text, const char* caption) {
    return ShowMessageBox(layout, *this, std::string(text), std::string(caption));
}
