// What the main window does with the user's clicks and ticks.

#include <gtk/gtk.h>

#include "platform/shell_open.h"
#include "platform/utf8.h"
#include "skinui/check_box.h"
#include "skinui/gtk_host.h"
#include "skinui/paint_manager.h"
#include "skinui/tab_layout.h"
#include "ui/main_wnd.h"
#include "ui/message_box.h"
#include "ui/product_texts.h"

namespace {

// The longest chosen folder, as platform::Utf8Length counts it, that ChooseFolder accepts; a
// longer choice leaves the edit box as it was.
constexpr size_t kMaxChosenPath = 260;
// ProductFolderIn cuts its result to this length with Utf8Prefix, after the product identifier has
// been appended.
constexpr size_t kMaxFolderPath = 259;
constexpr const char* kFolderChooserTitle = "选择一个文件夹";

}  // namespace

// False for a null control and for one that is not a CheckBox, because the dynamic_cast then
// yields null.
bool CMainWnd::IsChecked(skinui::Control* control) const {
    auto* box = dynamic_cast<skinui::CheckBox*>(control);
    return box && box->GetCheck();
}

// The edit box's text goes through the record's GetInstallDir; a layout without the edit box
// passes an empty string.
std::string CMainWnd::CustomInstallDir() {
    return record_.GetInstallDir(installDirEdit_ ? installDirEdit_->GetText() : std::string());
}

// The custom button needs both the terms and the service box ticked, while the quick install
// button follows only the service box, because its click checks the terms itself. A layout without
// a service box counts as ticked.
void CMainWnd::OnConsentChanged(skinui::Control* sender) {
    if (!sender) return;
    auto* treatyLink = dynamic_cast<skinui::CheckBox*>(treatyBtn_);
    if (sender == treatyCb_) {
        const bool terms = treatyCb_->GetCheck();
        const bool service = serviceCb_ ? serviceCb_->GetCheck() : true;
        if (treatyLink) treatyLink->SetCheck(terms, true);
        if (customeBtn_) customeBtn_->SetEnabled(terms && service);
        // The tip only hides once both boxes are ticked; OnClick shows it when quick install is
        // clicked without the terms.
        if (terms && service && tipLbl_) tipLbl_->SetVisible(false);
    } else if (sender == serviceCb_) {
        const bool service = serviceCb_->GetCheck();
        if (customeBtn_) customeBtn_->SetEnabled(service && IsChecked(treatyCb_));
        if (defaultInstallBtn_) defaultInstallBtn_->SetEnabled(service);
    } else if (sender == treatyBtn_ && treatyLink) {
        // The link opens the terms; its tick always mirrors the terms box.
        treatyLink->SetCheck(IsChecked(treatyCb_), false);
    }
}

// Senders are matched by pointer against the bound controls, so a control the layout lacks (null
// member) never matches. The close button is matched by name, and any other click goes to the base
// frame.
void CMainWnd::OnClick(skinui::Notification& notification) {
    skinui::Control* sender = notification.sender;
    if (!sender) return;
    if (sender == defaultInstallBtn_) {
        // Quick install always uses the default folder with both shortcuts; without the terms
        // ticked it only shows the tip.
        if (IsChecked(treatyCb_)) {
            StartInstall(record_.GetDefaultInstallDir(), true, true);
        } else if (tipLbl_) {
            tipLbl_->SetVisible(true);
        }
    } else if (sender == customeBtn_) {
        SelectPage(kCustomPage);
    } else if (sender == treatyBtn_) {
        platform::OpenAddress(kTermsPageAddress);
    } else if (sender == backBtn_) {
        SelectPage(kWelcomePage);
    } else if (sender == chDirBtn_) {
        ChooseFolder();
    } else if (sender == customeInstallBtn_) {
        StartInstall(CustomInstallDir(), IsChecked(createDSCb_), IsChecked(createQSCb_));
    } else if (sender == openProduceBtn_) {
        // Startup style 2 opens the product on this click, while style 1 has already opened it in
        // FinishInstall.
        if (m_StartupStyle == 2) OpenProduct();
        RequestClose();
    } else if (sender->GetName() == "closebtn") {
        ConfirmExit();
    } else {
        CSkinFrame::OnClick(notification);
    }
}

// The finished page closes at once; any other page asks through the exit dialog and closes only on
// OK.
void CMainWnd::ConfirmExit() {
    if (CurrentPage() == kFinishedPage) {
        RequestClose();
        return;
    }
    if (ShowMessageBox("ExitTipWnd.xml", *this) == CMessageBoxWnd::kResultOk) RequestClose();
}

// A separator is added unless one ends the choice, then the identifier follows. For example,
// "/opt" and "/opt/" both give "/opt/" plus the identifier, and an empty choice gives "/" plus the
// identifier.
std::string CMainWnd::ProductFolderIn(const std::string& chosen) {
    std::string folder = chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += kProductIdentifier;
    folder = std::string(platform::Utf8Prefix(folder, kMaxFolderPath));
    return folder;
}

// gtk_dialog_run blocks in its own loop until the modal chooser answers; only an accepted,
// non-empty filename replaces the edit box's text.
void CMainWnd::ChooseFolder() {
    GtkWidget* owner = skinui::GtkHost::WidgetOf(GetNative());
    if (!owner) return;  // no display to browse on
    GtkWidget* chooser =
        gtk_file_chooser_dialog_new(kFolderChooserTitle, owner ? GTK_WINDOW(owner) : nullptr,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "取消",
                                    GTK_RESPONSE_CANCEL, "确定", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The filename comes back newly allocated or NULL, so it is copied and then released with
        // g_free.
        if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            chosen = path;
            g_free(path);
        }
    }
    gtk_widget_destroy(chooser);
    if (chosen.empty() || platform::Utf8Length(chosen) > kMaxChosenPath || !installDirEdit_) return;
    installDirEdit_->SetText(ProductFolderIn(chosen));
}
