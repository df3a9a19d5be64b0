// The orchestrator's events on the window thread: the progress display,
// failures and their dialogs, and the finish with its timers.

#include <glib.h>

#include <cmath>
#include <limits>

#include "app/debug_log.h"
#include "app/installer_config.h"
#include "install/download_installer.h"
#include "install/pre_install_checks.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/shell_open.h"
#include "records/analytics_state.h"
#include "records/failure_diagnostics.h"
#include "skinui/check_box.h"
#include "skinui/paint_manager.h"
#include "skinui/progress.h"
#include "skinui/text_table.h"
#include "ui/language_loader.h"
#include "ui/main_wnd.h"
#include "ui/message_box.h"
#include "ui/product_texts.h"

namespace {

// These are fallback formats for when the language table lacks the ids. Each has one %d and uses
// %% for the per cent sign, which FormatProgressText fills in. The first one is used once
// kPatienceSeconds have passed since DL_CODE_START.
constexpr const char* kPatientText = "正在安装中:%d%%，请耐心等待...";
constexpr const char* kWaitText = "正在安装中:%d%%，请稍候...";
// This one has no placeholder, because a failure shows it as it stands when it resets the bar.
constexpr const char* kResetText = "正在安装中:0%，请稍候...";
constexpr const char* kInstallFailedText = "安装失败";
constexpr const char* kPackageMessageCaption = "消息";
constexpr const char* kFinishedForeImage = "res\\mainWnd\\installPrg3.png";
// The byte limit of a formatted progress text; a longer one is cut back to a character boundary at
// or below it.
constexpr size_t kMaxProgressText = 249;
constexpr double kPatienceSeconds = 60.0;
// After a failure the bar returns to 0 only if it had reached at least 70.
constexpr int kResetThreshold = 70;
// Delays are capped here before SetTimer, so 4294967295 becomes 2147483647.
constexpr uint32_t kLongestTimer = 2147483647u;
// A start address needs at least this many characters, as g_utf8_strlen counts them, before
// OpenProduct opens it.
constexpr size_t kShortestStartAddress = 6;

// A reported delay as a count of milliseconds; what does not fit is clamped.
uint32_t ToDelay(double value) {
    // The test !(value > 0) catches zero, negatives and NaN, and the 0 it returns means
    // FinishInstall arms no timer. For example, 2500.7 gives 2500 and 5e9 gives 4294967295.
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

// Non-finite or huge values give 0, which keeps the cast defined; fractions truncate toward zero,
// so 1.9 gives style 1.
int32_t ToStyle(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

// Only the first %d takes the number and later ones are copied as they stand; %% becomes %, and a
// lone trailing % stays. For example, "A %d%% B" with 42 gives "A 42% B".
std::string CMainWnd::FormatProgressText(const std::string& format, int percent) {
    std::string text;
    bool numberPlaced = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !numberPlaced) {
                text += std::to_string(percent);
                numberPlaced = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    if (text.size() > kMaxProgressText) {
        // Cut on a character boundary.
        size_t cut = kMaxProgressText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// The view is copied into an owned string under the lock, because the worker's buffer need not
// outlive this call. Each queued event posts its own WM_INSTALL_EVENT.
void CMainWnd::PostInstallEvent(int32_t code, double value, std::string_view text) {
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        events_.push_back(InstallEvent{code, value, std::string(text)});
    }
    PostCustomMessage(WM_INSTALL_EVENT);
}

// SetTickSource can replace the clock, for example to drive the patience switch with chosen times.
uint32_t CMainWnd::Ticks() const {
    return ticks_ ? ticks_() : platform::TickCountMs();
}

// The label's user data, after TextTable substitution, gives the skin's own format. Only when that
// is empty does the elapsed time since DL_CODE_START choose between the patient text and the wait
// text.
void CMainWnd::ShowPercent(int percent) {
    percent = InstallProgress::Clamp(percent);
    // The skin's own format may name a translated one by its token.
    std::string format = progressLb_
                             ? skinui::TextTable::Instance().Substitute(progressLb_->GetUserData())
                             : std::string();
    if (format.empty()) {
        format = m_Clock.SecondsAt(Ticks()) > kPatienceSeconds
                     ? LanguageTextOr(kPatientProgressTextId, kPatientText)
                     : LanguageTextOr(kWaitProgressTextId, kWaitText);
    }
    if (progressLb_) progressLb_->SetText(FormatProgressText(format, percent));
    if (installPrg_) installPrg_->SetValue(percent);
}

// The info codes only store values. FinishInstall reads the startup style and both delays when
// IST_CODE_SUCCESS arrives, so values that arrive later do not change the timers already armed.
void CMainWnd::OnWorkerEvent(const InstallEvent& event) {
    switch (event.code) {
        case DL_CODE_START:
            m_Clock.StartAt(Ticks());
            break;
        case DL_CODE_PROGRESS:
            // Both phases go through m_Progress, which turns each report into the single
            // percentage shown.
            ShowPercent(m_Progress.OnDownloadProgress(event.value));
            break;
        case DL_CODE_FAIL:
            OnDownloadFailed(event);
            break;
        case DL_CODE_MESSAGE:
            FailureDiagnostics::BuildErrorSummary(event.value, event.text);
            break;
        case IST_CODE_START:
            AnalyticsState::WriteSetIni(record_.m_InstalledDir);
            break;
        case IST_CODE_PROGRESS:
            ShowPercent(m_Progress.OnInstallProgress(event.value));
            break;
        case IST_CODE_SUCCESS:
            OnInstallSucceeded();
            break;
        case IST_CODE_FAIL:
            OnInstallFailed(event);
            break;
        case IST_INFO_INSTPATH:
            record_.m_InstalledDir = event.text;
            break;
        case IST_INFO_EXEPATH:
            m_ExePath = event.text;
            break;
        case IST_INFO_UNINSTEP:
            record_.m_ReportedUninstallerPath = event.text;
            break;
        case IST_INFO_STARTURL:
            m_StartUrl = event.text;
            break;
        case IST_INFO_STARTUPSTYLE:
            m_StartupStyle = ToStyle(event.value);
            break;
        case IST_INFO_TOPSHOW:
            m_TopShowDelay = ToDelay(event.value);
            break;
        case IST_INFO_FINISHCLOSE:
            m_FinishCloseDelay = ToDelay(event.value);
            break;
        case IST_INFO_MESSAGE:
            ShowMessageBox("MessageBox1Wnd.xml", *this, event.text,
                           LanguageTextOr(kMessageCaptionTextId, kPackageMessageCaption));
            break;
        // Both uninstall codes show the product-running notice, return to the page the
        // installation started from, and close when an earlier installation exists.
        case UNIST_CODE_FAIL:
        case UNIST_CODE_ERROR:
            ShowBox("MessageBox1Wnd.xml",
                    LanguageTextOr(kProductRunningTextId, kProductRunningText).c_str(),
                    LanguageTextOr(kNoticeCaptionTextId, kCheckCaption).c_str());
            SelectPage(m_PrevPage);
            if (record_.m_HasExistingInstall) RequestClose();
            break;
        default:
            break;
    }
}

// On OK the dialog retries the same kind of installation as the page it started from, and on
// Cancel it closes when an earlier installation exists. Either way the window then shows that page
// again.
void CMainWnd::OnDownloadFailed(const InstallEvent& event) {
    FailureDiagnostics::BuildFailureDiagnostics(event.value, event.text,
                                                m_pInstaller->PackagePath());
    DEBUG_LOG("download failed: %s", m_pInstaller->DownloadFailureReason().c_str());
    const int result = ShowMessageBox("NetworkTipWnd.xml", *this);
    if (result == CMessageBoxWnd::kResultCancel) {
        if (record_.m_HasExistingInstall) RequestClose();
    } else if (result == CMessageBoxWnd::kResultOk) {
        if (m_PrevPage == kWelcomePage) {
            StartInstall(record_.GetDefaultInstallDir(), true, true);
        } else if (m_PrevPage == kCustomPage) {
            StartInstall(CustomInstallDir(), IsChecked(createDSCb_), IsChecked(createQSCb_));
        }
    }
    SelectPage(m_PrevPage);
}

// The package's own text is shown when there is one. Unlike a download failure, this always
// returns to the welcome page.
void CMainWnd::OnInstallFailed(const InstallEvent& event) {
    FailureDiagnostics::BuildErrorSummary(event.value, event.text);
    ShowMessageBox(
        "MessageBox2Wnd.xml", *this,
        event.text.empty() ? LanguageTextOr(kInstallFailedTextId, kInstallFailedText) : event.text,
        LanguageTextOr(kNoticeCaptionTextId, kCheckCaption));
    if (installPrg_ && installPrg_->GetValue() >= kResetThreshold) {
        if (progressLb_) progressLb_->SetText(LanguageTextOr(kResetProgressTextId, kResetText));
        installPrg_->SetValue(0);
    }
    SelectPage(kWelcomePage);
}

// Backslashes become slashes only for the check on disk; the skin is still given the backslash
// name, and the image changes only if that file exists.
void CMainWnd::OnInstallSucceeded() {
    if (installPrg_) {
        installPrg_->SetValue(100);
        std::string onDisk = GetPaintManager().GetResourceFolder() + kFinishedForeImage;
        for (char& c : onDisk) {
            if (c == '\\') c = '/';
        }
        if (platform::PathExists(onDisk) && !platform::IsDirectory(onDisk)) {
            installPrg_->SetForeImage(kFinishedForeImage);
        }
    }
    if (softNameLbl_) {
        softNameLbl_->SetText(kProductDisplayName);
        softNameLbl_->SetVisible(true);
    }
    SelectPage(kFinishedPage);
    FinishInstall();
}

// Startup style 1 opens the product at once. A zero delay arms no timer, and the default close
// delay of 4294967295 is capped by ArmTimer.
void CMainWnd::FinishInstall() {
    record_.WriteInstallRecord();
    AnalyticsState::WriteSetIni(record_.m_InstalledDir);
    if (m_StartupStyle == 1) OpenProduct();
    if (m_TopShowDelay != 0) ArmTimer(TIMER_TOP_SHOW, m_TopShowDelay);
    if (m_FinishCloseDelay != 0) ArmTimer(TIMER_FINISH_CLOSE, m_FinishCloseDelay);
}

// Without a root control no timer is armed.
void CMainWnd::ArmTimer(unsigned id, uint32_t delayMs) {
    if (skinui::Control* root = GetPaintManager().GetRoot()) {
        GetPaintManager().SetTimer(root, id, std::min(delayMs, kLongestTimer));
    }
}

// Each timer is killed on its first tick, so it fires only once. The top-show timer raises the
// window and the close timer requests the close.
void CMainWnd::OnTimer(unsigned id) {
    skinui::Control* root = GetPaintManager().GetRoot();
    if (id == TIMER_TOP_SHOW) {
        GetPaintManager().KillTimer(root, TIMER_TOP_SHOW);
        ShowWindow(true, true);
        BringToFront();
    } else if (id == TIMER_FINISH_CLOSE) {
        GetPaintManager().KillTimer(root, TIMER_FINISH_CLOSE);
        RequestClose();
    }
}

// The address and the program are independent: either one, both or neither may open. The program
// starts only if its path names an existing file that is not a folder.
void CMainWnd::OpenProduct() {
    if (static_cast<size_t>(g_utf8_strlen(m_StartUrl.c_str(), -1)) >= kShortestStartAddress) {
        platform::OpenAddress(m_StartUrl);
    }
    if (!m_ExePath.empty() && platform::PathExists(m_ExePath) &&
        !platform::IsDirectory(m_ExePath)) {
        // Let the window draw its finished page before the product takes the screen.
        PumpMessages();
        if (!platform::StartProgramDetached(m_ExePath)) {
            DEBUG_LOG("cannot start %s", m_ExePath.c_str());
        }
    }
}
