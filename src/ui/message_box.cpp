/*
 * Shows a skinned modal dialog and reports which button closed it. ShowMessageBox builds a
 * CMessageBoxWnd from a layout file, fills in the optional text and caption, centres it and runs
 * it modally, then returns the result that OnClick set. InitWindow binds the buttons by name and
 * focuses one, and MessageFilter maps Escape to the dismissing button. A per-thread pointer tracks
 * the innermost dialog that shows and is restored when a nested dialog ends, while a per-thread
 * counter counts every dialog shown.
 */
#include "ui/message_box.h"

#include "app/debug_log.h"
#include "skinui/button.h"
#include "skinui/host.h"
#include "skinui/key_codes.h"
#include "skinui/paint_manager.h"

namespace {

// Both are thread_local, so each thread sees only the dialogs it shows itself.
thread_local CMessageBoxWnd* showing = nullptr;
thread_local int shownCount = 0;
// Every dialog has this title, whatever its layout.
constexpr const char* kDialogTitle = "消息框";

}  // namespace

void CMessageBoxWnd::InitWindow() {
    CSkinFrame::InitWindow();
    okButton_ = GetPaintManager().FindControl("okBtn");
    cancelButton_ = GetPaintManager().FindControl("cancelBtn");
    textLabel_ = GetPaintManager().FindControl("textLbl");
    captionLabel_ = GetPaintManager().FindControl("captionLbl");
    closeButton_ = GetPaintManager().FindControl("closebtn");
    // Return answers with the affirmative button, or dismisses a dialog that has none.
    GetPaintManager().SetFocus(okButton_ ? okButton_ : closeButton_);
}

// Escape is always consumed, even when no enabled button exists to press.
bool CMessageBoxWnd::MessageFilter(const skinui::WindowMessage& message) {
    if (message.type == skinui::Message::kKeyDown && message.wParam == skinui::kKeyEscape) {
        // Escape is the close button; a layout without one has its cancel button.
        skinui::Control* dismiss = closeButton_ ? closeButton_ : cancelButton_;
        if (auto* button = dynamic_cast<skinui::Button*>(dismiss); button && button->IsEnabled()) {
            button->Activate();
        }
        return true;
    }
    return CSkinFrame::MessageFilter(message);
}

// OK and Cancel set their result and close. Any other click, such as the close button, goes to the
// base frame first and then records kResultOther.
void CMessageBoxWnd::OnClick(skinui::Notification& notification) {
    if (notification.sender && notification.sender == okButton_) {
        result_ = kResultOk;
        Close(1);
    } else if (notification.sender && notification.sender == cancelButton_) {
        result_ = kResultCancel;
        Close(1);
    } else {
        CSkinFrame::OnClick(notification);
        result_ = kResultOther;
    }
}

CMessageBoxWnd* CMessageBoxWnd::Showing() {
    return showing;
}

void CMessageBoxWnd::SetShowing(CMessageBoxWnd* dialog) {
    showing = dialog;
}

int CMessageBoxWnd::ShownCount() {
    return shownCount;
}

// If the dialog cannot be created, the dialog's initial result comes back and the counter stays
// unchanged. Text and caption are set only when they are given and the layout has the label.
int ShowMessageBox(skinui::Host& host, const std::string& layoutFile, skinui::WindowBase* owner,
                   const std::optional<std::string>& text,
                   const std::optional<std::string>& caption) {
    CMessageBoxWnd dialog(SkinDescriptor::ForSkinFile(layoutFile));
    if (!dialog.Create(host, owner)) {
        DEBUG_LOG("cannot open the dialog %s", layoutFile.c_str());
        return dialog.GetResult();
    }
    dialog.GetNative()->SetTitle(kDialogTitle);
    if (text && dialog.GetTextLabel()) dialog.GetTextLabel()->SetText(*text);
    if (caption && dialog.GetCaptionLabel()) dialog.GetCaptionLabel()->SetText(*caption);
    dialog.CenterWindow();
    // Saving the outer dialog and restoring it after ShowModal keeps Showing() correct when
    // dialogs nest.
    CMessageBoxWnd* const outer = CMessageBoxWnd::Showing();
    CMessageBoxWnd::SetShowing(&dialog);
    ++shownCount;
    dialog.ShowModal();
    CMessageBoxWnd::SetShowing(outer);
    return dialog.GetResult();
}

int ShowMessageBox(const std::string& layoutFile, skinui::WindowBase& owner,
                   const std::optional<std::string>& text,
                   const std::optional<std::string>& caption) {
    return ShowMessageBox(*owner.GetHost(), layoutFile, &owner, text, caption);
}
