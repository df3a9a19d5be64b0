// The installer's dialogs and the answers they give, on the headless host.

#include <gtest/gtest.h>

#include <functional>

#include "skinui/button.h"
#include "skinui/headless_host.h"
#include "skinui/key_codes.h"
#include "skinui/paint_manager.h"
#include "ui/message_box.h"

namespace {

// Does `act` to the dialog once it shows, and returns ShowMessageBox's result.
int Answer(const std::string& layout, const std::function<void(CMessageBoxWnd&)>& act,
           const std::optional<std::string>& text = std::nullopt,
           const std::optional<std::string>& caption = std::nullopt,
           std::function<void(CMessageBoxWnd&)> inspect = nullptr) {
    // Both callbacks live on Answer's stack. ShowMessageBox returns only once the dialog has been
    // answered, so the idle callback has already run before this frame ends.
    struct Step {
        std::function<void(CMessageBoxWnd&)> act, inspect;
    } step{act, std::move(inspect)};
    // Returns CONTINUE until a dialog is showing. The inspect step runs before the act step, so it
    // reads the dialog before the act closes it.
    g_idle_add(
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<Step*>(data);
            CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
            if (!dialog) return G_SOURCE_CONTINUE;
            if (s->inspect) s->inspect(*dialog);
            s->act(*dialog);
            return G_SOURCE_REMOVE;
        },
        &step);
    skinui::HeadlessHost host;
    // A fresh headless host for each call, and no owner window.
    return ShowMessageBox(host, layout, nullptr, text, caption);
}

std::function<void(CMessageBoxWnd&)> Click(const char* name) {
    // Keeps the name pointer, which the callers pass as string literals that outlive the lambda.
    // The ASSERT inside returns only from the lambda.
    return [name](CMessageBoxWnd& dialog) {
        auto* button = dynamic_cast<skinui::Button*>(dialog.GetPaintManager().FindControl(name));
        ASSERT_NE(button, nullptr) << name;
        button->Activate();
    };
}

// 0 means the affirmative button or Return where one exists. 1 means cancel or a system close. 2
// means the close button, Escape, or Return on a layout without an affirmative button, as in
// MessageBox1Wnd.
TEST(MessageBoxTest, AnswersTellWhichWayTheDialogWasLeft) {
    const auto systemClose = [](CMessageBoxWnd& dialog) {
        dialog.DispatchMessage({skinui::Message::kClose});
    };
    // Escape is the close button; Return the affirmative one, or the close
    // button where there is none.
    const auto escape = [](CMessageBoxWnd& dialog) {
        dialog.DispatchMessage({skinui::Message::kKeyDown, skinui::kKeyEscape});
    };
    const auto returnKey = [](CMessageBoxWnd& dialog) {
        dialog.DispatchMessage({skinui::Message::kKeyDown, skinui::kKeyReturn});
    };
    const struct {
        const char* layout;
        std::function<void(CMessageBoxWnd&)> act;
        int result;
    } cases[] = {
        {"ExitTipWnd.xml", Click("okBtn"), 0},
        {"ExitTipWnd.xml", Click("cancelBtn"), 1},
        {"ExitTipWnd.xml", Click("closebtn"), 2},
        {"ExitTipWnd.xml", systemClose, 1},
        {"ExitTipWnd.xml", escape, 2},
        {"InstalledPathTipWnd.xml", escape, 2},
        {"ExitTipWnd.xml", returnKey, 0},
        {"NetworkTipWnd.xml", returnKey, 0},
        {"MessageBox1Wnd.xml", returnKey, 2},
        {"NetworkTipWnd.xml", Click("okBtn"), 0},
        {"NetworkTipWnd.xml", Click("cancelBtn"), 1},
        {"InstalledPathTipWnd.xml", Click("closebtn"), 2},
        {"MessageBox1Wnd.xml", Click("closebtn"), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Answer(c.layout, c.act), c.result) << c.layout;
        // After each answer no dialog may still register as showing; otherwise the next Answer's
        // idle callback could act on a stale one.
        EXPECT_EQ(CMessageBoxWnd::Showing(), nullptr);
    }
}

// Text and caption given by the caller replace the layout's labels. With nullopt the layout's own
// "TEXT" and "CAPTION" stay.
TEST(MessageBoxTest, ShowsTheCallersTextAndCaptionOrTheLayoutsOwn) {
    std::string text, caption;
    const auto read = [&](CMessageBoxWnd& dialog) {
        text = dialog.GetTextLabel()->GetText();
        caption = dialog.GetCaptionLabel()->GetText();
    };
    Answer("MessageBox1Wnd.xml", Click("closebtn"), std::string("第一行\r\n第二行"),
           std::string("温馨提示"), read);
    EXPECT_EQ(text, "第一行\r\n第二行");
    EXPECT_EQ(caption, "温馨提示");
    Answer("MessageBox2Wnd.xml", Click("closebtn"), std::nullopt, std::nullopt, read);
    EXPECT_EQ(text, "TEXT");
    EXPECT_EQ(caption, "CAPTION");
}

}  // namespace
