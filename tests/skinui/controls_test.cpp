/*
 * Exercises skinui controls through a PaintManager built from layout XML. The fixture builds the
 * tree with BuildLayout, sizes the client area, attaches the root, registers itself to receive
 * notifications and lays the tree out. Tests then drive the manager with synthetic mouse and key
 * input and inspect each recorded notification. They cover typing into an edit, combo selection,
 * the factory used for unknown elements, the change count used for screen readers, and texts that
 * build nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "skinui/check_box.h"
#include "skinui/combo.h"
#include "skinui/edit.h"
#include "skinui/key_codes.h"
#include "skinui/layout_builder.h"
#include "skinui/paint_manager.h"
#include "skinui/progress.h"
#include "skinui/vertical_layout.h"

namespace skinui {
namespace {

// A window's worth of controls built from a layout text, with the
// notifications they send.
class ControlsTest : public ::testing::Test, public NotifyListener {
  protected:
    // Layout runs last, so every control has a position before a test clicks it or reads it.
    void Build(const std::string& xml, const ControlFactory& factory = nullptr) {
        auto root = BuildLayout(xml, manager_, factory);
        ASSERT_NE(root, nullptr);
        manager_.SetClientSize({300, 200});
        manager_.AttachRoot(std::move(root));
        manager_.AddNotifier(this);
        manager_.LayoutIfNeeded();
    }
    // Keeps a copy of each notification so tests can count and inspect them afterwards.
    void Notify(Notification& notification) override { seen_.push_back(notification); }
    void Click(Control* control) {
        // Presses and releases 2 pixels inside the control's top-left corner, which lands inside
        // any control taller and wider than that.
        const Rect r = control->GetPos();
        manager_.ButtonDown({r.left + 2, r.top + 2});
        manager_.ButtonUp({r.left + 2, r.top + 2});
    }

    PaintManager manager_;
    std::vector<Notification> seen_;
};

TEST_F(ControlsTest, EditTakesTypedTextAfterAClick) {
    Build(R"(<Window size="300,200"><VerticalLayout>
               <Edit name="dir" height="30" text="/opt"/></VerticalLayout></Window>)");
    auto* edit = dynamic_cast<Edit*>(manager_.FindControl("dir"));
    ASSERT_NE(edit, nullptr);
    manager_.Char('x');  // nothing has the keyboard yet
    EXPECT_EQ(edit->GetText(), "/opt");
    Click(edit);
    EXPECT_EQ(manager_.GetFocus(), edit);
    // Characters arrive as code points, and the edit stores them as UTF-8.
    for (const char32_t c : std::u32string(U"/软件")) manager_.Char(static_cast<unsigned>(c));
    EXPECT_EQ(edit->GetText(), "/opt/软件");
    // Backspace removes the whole last character, not its last byte.
    manager_.KeyDown(kKeyBackSpace);
    EXPECT_EQ(edit->GetText(), "/opt/软");
    // Three typed characters and one backspace make 4 textchanged notifications; the click added
    // none.
    EXPECT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_.back().type, "textchanged");
    edit->SetText("/home");  // set by the program: no notification
    EXPECT_EQ(seen_.size(), 4u);
}

TEST_F(ControlsTest, ComboSelectsItemsAndReportsTheChange) {
    Build(R"(<Window><VerticalLayout><Combo name="lang" height="24">
               <ListLabelElement text="简体中文"/><ListLabelElement text="English"/>
               <ListLabelElement text="日本語"/></Combo></VerticalLayout></Window>)");
    auto* combo = dynamic_cast<Combo*>(manager_.FindControl("lang"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3);
    // -1 means no item is selected yet.
    EXPECT_EQ(combo->GetCurSel(), -1);
    // Passing false selects without notifying.
    EXPECT_TRUE(combo->SelectItem(1, false));
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(combo->GetText(), "English");
    EXPECT_TRUE(combo->SelectItem(2));
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].type, "itemselect");
    // wParam carries the new index and lParam the previous one.
    EXPECT_EQ(seen_[0].wParam, 2u);
    EXPECT_EQ(seen_[0].lParam, 1);
    // Index 3 is past the last item, so the selection fails.
    EXPECT_FALSE(combo->SelectItem(3));
    // The click steps the selection on from the last item, index 2, back to index 0.
    Click(combo);  // wraps round to the first item
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetItemText(combo->GetCurSel()), "简体中文");
}

TEST_F(ControlsTest, UnknownElementsGoToTheFactoryAndUnknownAttributesAreIgnored) {
    std::vector<std::string> asked;
    Build(R"(<Window size="300,200" customthing="1"><Image name="x"/>
               <VerticalLayout inset="1,1,1,1">
               <Progress name="bar" height="8" value="250" isstretchfore="true" bottombordersize="1"/>
               <SequenceLabel name="anim" height="20"/>
               <Mystery name="gone" height="20"/>
               <Label name="after" hotborercolor="#FF000000"/></VerticalLayout></Window>)",
          [&](std::string_view name) -> std::unique_ptr<Control> {
              asked.emplace_back(name);
              if (name == "SequenceLabel") return std::make_unique<Control>();
              return nullptr;
          });
    // The factory is asked only for the elements the builder does not know itself.
    EXPECT_EQ(asked, (std::vector<std::string>{"SequenceLabel", "Mystery"}));
    EXPECT_NE(manager_.FindControl("anim"), nullptr);
    // When the factory returns null, the element is left out.
    EXPECT_EQ(manager_.FindControl("gone"), nullptr);
    auto* bar = dynamic_cast<Progress*>(manager_.FindControl("bar"));
    ASSERT_NE(bar, nullptr);
    // The value 250 is held at 100, and below, -3 is held at 0.
    EXPECT_EQ(bar->GetValue(), 100);
    bar->SetValue(-3);
    EXPECT_EQ(bar->GetValue(), 0);
    // Left out elements take no space: the label follows the sequence label.
    EXPECT_EQ(manager_.FindControl("after")->GetPos(), (Rect{0, 28, 300, 200}));
    // Window attributes the builder does not use are kept and can be read back.
    EXPECT_EQ(manager_.GetWindowAttribute("customthing"), "1");
}

// Screen readers are told what changed after a repaint that follows a change:
// every change of what a control reports counts, while a new picture alone
// (an animation's next frame, many a second) repaints without counting.
TEST_F(ControlsTest, ChangesCountForScreenReadersButNewPicturesAloneDoNot) {
    Build(R"(<Window size="300,200"><VerticalLayout>
               <Label name="text" height="20" text="a"/>
               <CheckBox name="tick" height="20"/>
               <Progress name="bar" height="8"/>
               <Label name="anim" height="50" bkimage="0.png"/></VerticalLayout></Window>)");
    std::vector<Rect> repainted;
    // Records each rectangle the manager asks to have repainted.
    manager_.SetInvalidateHandler([&](const Rect& rect) { repainted.push_back(rect); });
    Control* anim = manager_.FindControl("anim");
    const struct {
        const char* what;
        std::function<void()> change;
        bool counts;
    } cases[] = {
        {"text", [&] { manager_.FindControl("text")->SetText("b"); }, true},
        {"enabled", [&] { manager_.FindControl("text")->SetEnabled(false); }, true},
        {"ticked", [&] { dynamic_cast<CheckBox*>(manager_.FindControl("tick"))->SetCheck(true); },
         true},
        {"value", [&] { dynamic_cast<Progress*>(manager_.FindControl("bar"))->SetValue(30); },
         true},
        {"focus", [&] { manager_.SetFocus(manager_.FindControl("tick")); }, true},
        {"hidden", [&] { manager_.FindControl("text")->SetVisible(false); }, true},
        {"next frame", [&] { anim->SetBkImage("1.png"); }, false},
    };
    for (const auto& c : cases) {
        // Each change is compared with the count just before it, so one case's changes do not
        // carry into the next.
        const uint64_t before = manager_.GetChangeCount();
        repainted.clear();
        c.change();
        // Every change, counted or not, must ask for a repaint.
        EXPECT_FALSE(repainted.empty()) << c.what;
        EXPECT_EQ(manager_.GetChangeCount() != before, c.counts) << c.what;
    }
    // The frame's own rectangle is all that is painted again.
    EXPECT_EQ(repainted, (std::vector<Rect>{anim->GetPos()}));
}

TEST_F(ControlsTest, LayoutsThatAreNotLayoutsBuildNothing) {
    // The empty text, an unclosed Window, a root other than Window, and a Window with no layout
    // inside each give null.
    for (const char* xml : {"", "<Window>", "<Layout><VerticalLayout/></Layout>",
                            "<Window size=\"1,1\"><Font id=\"0\"/></Window>"}) {
        PaintManager manager;
        EXPECT_EQ(BuildLayout(xml, manager, nullptr), nullptr) << xml;
    }
}

}  // namespace
}  // namespace skinui
