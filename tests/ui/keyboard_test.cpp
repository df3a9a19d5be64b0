// The installer's windows driven from the keyboard: real key presses through
// the X server into the window with the input focus.

#include <optional>

#include "main_window_fixture.h"
#include "skinui/edit.h"
#include "x_keys.h"

namespace {

using namespace uitest;
using testsupport::PressKey;

// Adds keyboard helpers to the main-window fixture. Every helper reads the focus through window_'s
// paint manager, so they apply to the main window only, not to its dialogs.
class KeyboardTest : public MainWindowTest {
protected:
    // True only when the window has a GTK widget and GTK reports that toplevel as active, which
    // decides where the X server sends real key presses. A window without a widget counts as
    // inactive.
    static bool IsActive(skinui::WindowBase& window) {
        GtkWidget* widget = skinui::GtkHost::WidgetOf(window.GetNative());
        return widget && gtk_window_is_active(GTK_WINDOW(widget));
    }
    std::string Focused() {
        // No focus maps to "(none)", so tests can compare against a plain string, as the
        // installing-page check does.
        skinui::Control* focus = window_.GetPaintManager().GetFocus();
        return focus ? focus->GetName() : std::string("(none)");
    }
    // Presses a key that moves the focus and waits until it has moved.
    std::string Move(unsigned keysym, bool shift = false) {
        // The old name is kept because PressKey goes through the X server, and the focus changes
        // only once the loop delivers the event. Waiting for a change, not for a given name, lets
        // callers check which name it became.
        const std::string was = Focused();
        PressKey(keysym, shift);
        // On a timeout this records a failure but still returns the current focus, so the caller's
        // comparison fails too and shows where the focus stuck.
        EXPECT_TRUE(PumpUntil([&] { return Focused() != was; }, 5000)) << "stuck on " << was;
        return Focused();
    }
    // The names Tab (or Shift+Tab) visits, as many as `expected` has.
    std::vector<std::string> Walk(size_t count, bool back) {
        std::vector<std::string> names;
        // Each step is one Move, so every press must move the focus. For example, Walk(2, false)
        // from treatyCb with customeBtn disabled gives treatyBtn, minbtn.
        for (size_t i = 0; i < count; ++i) names.push_back(Move(XK_Tab, back));
        return names;
    }
    void OpenActive() {
        // Open only waits until the window is viewable. Keys go to the active window, so without
        // this second wait the first PressKey could land nowhere.
        Open();
        ASSERT_TRUE(PumpUntil([&] { return IsActive(window_); }, 5000))
            << "the window did not take the keyboard when it opened";
    }
    // Colour of one pixel of the window as its paint manager draws it.
    guint32 PixelAt(int x, int y) {
        skinui::PaintManager& pm = window_.GetPaintManager();
        const skinui::Size size = pm.GetClientSize();
        // RGB24 keeps each pixel in a 32-bit word with an unused top byte, red in bits 16 to 23
        // and blue in bits 0 to 7. The mask below and the tests' colour checks rely on this
        // layout.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
        cairo_t* cr = cairo_create(surface);
        // The whole client area is painted off screen, so the result does not depend on what the X
        // server shows.
        pm.Paint(cr, {0, 0, size.cx, size.cy});
        // Destroying the context and flushing the surface make all drawing land in the buffer
        // before its raw bytes are read.
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // Rows are stride bytes apart, which may exceed width times four, so the row is found by
        // stride. Nothing here checks x and y, so they must lie inside the client size.
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
        const guint32 rgb = reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
        // The value has been copied out, so the surface can go.
        cairo_surface_destroy(surface);
        return rgb;
    }
};

// Presses a key once the next dialog has the keyboard (from the dialog's own
// modal loop).
class DialogKey {
public:
    // The count taken now marks any dialog shown before this object as seen, so only a dialog
    // shown later gets the key.
    explicit DialogKey(unsigned key) : key_(key), shown_(CMessageBoxWnd::ShownCount()) {
        // The timer sits on the default main context, so it also fires while a dialog's modal loop
        // iterates that context.
        source_ = g_timeout_add(10, &DialogKey::Tick, this);
    }
    // Removing the source keeps Tick from running with a dangling pointer once the object leaves
    // its scope.
    ~DialogKey() { g_source_remove(source_); }
    bool Pressed() const { return pressed_; }

private:
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<DialogKey*>(data);
        CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
        // Waits until a new dialog is showing. After its one press it does nothing more, though
        // the source stays registered.
        if (self->pressed_ || !dialog || CMessageBoxWnd::ShownCount() == self->shown_)
            return G_SOURCE_CONTINUE;
        GtkWidget* widget = skinui::GtkHost::WidgetOf(dialog->GetNative());
        // The key is sent only once the dialog is the active window; sent sooner, the X server
        // would hand it to the main window.
        if (!widget || !gtk_window_is_active(GTK_WINDOW(widget))) return G_SOURCE_CONTINUE;
        self->pressed_ = true;
        PressKey(self->key_);
        return G_SOURCE_CONTINUE;
    }
    unsigned key_;
    int shown_;
    bool pressed_ = false;
    guint source_ = 0;
};

TEST_F(KeyboardTest, ReturnOnAFreshWindowStartsTheQuickInstall) {
    const fs::path go = testsupport::NewFolder("signals") / "go";
    // The script reports progress and then loops until the go file exists, which holds the window
    // on the installing page until the test writes that file.
    Service service(ScriptPackage("echo 'Progress=0.3'\nwhile [ ! -f '" + go.string() +
                                  "' ]; do sleep 0.05; done\n"
                                  "echo 'FinsihCloseDetention=0'\necho 'State=Success'")
                        .string());
    InstallerConfig().m_DownloadUrl = service.Url();
    OpenActive();
    // A fresh window focuses the quick-install button, which is why Return alone starts the
    // install.
    EXPECT_EQ(Focused(), "defaultInstallBtn");
    EXPECT_FALSE(window_.GetPaintManager().IsFocusRingShown()) << "no ring before a key is used";
    PressKey(XK_Return);
    EXPECT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kInstallingPage; }));
    // The installing page takes no keys.
    EXPECT_EQ(Focused(), "(none)");
    // Creating the file lets the script print its last lines and end with success.
    testsupport::WriteFile(go, "");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // On the finished page the focus moves to the open-product button.
    EXPECT_EQ(Focused(), "openProduceBtn");
}

TEST_F(KeyboardTest, TabAndShiftTabVisitTheWelcomePageInLayoutOrder) {
    OpenActive();
    // Laying out first makes GetPos return the button's real place before a pixel beside it is
    // sampled.
    window_.GetPaintManager().LayoutIfNeeded();
    const skinui::Rect install = Find("defaultInstallBtn")->GetPos();
    // The pixel sits two pixels left of the button, halfway down. A button at left 100, top 300,
    // bottom 340 gives (98, 320), which is outside the button but where a ring around it is drawn.
    const int ringX = install.left - 2, ringY = (install.top + install.bottom) / 2;
    // Sampled before any key, while no ring is shown.
    const guint32 withoutRing = PixelAt(ringX, ringY);
    // Six Tabs go round the page and back to the install button, where the ring is then checked.
    const std::vector<std::string> forward{"treatyCb", "treatyBtn", "customeBtn",
                                           "minbtn",   "closebtn",  "defaultInstallBtn"};
    EXPECT_EQ(Walk(forward.size(), false), forward);
    EXPECT_TRUE(window_.GetPaintManager().IsFocusRingShown());
    // The ring shows around the focused button, in the skin's blue.
    const guint32 withRing = PixelAt(ringX, ringY);
    EXPECT_NE(withRing, withoutRing);
    // In the RGB24 layout the low byte is blue and bits 16 to 23 are red, so this checks that blue
    // outweighs red.
    EXPECT_GT(withRing & 0xFF, (withRing >> 16) & 0xFF) << std::hex << withRing;

    // Shift+Tab visits the same stops in reverse and also ends on the install button.
    const std::vector<std::string> back{"closebtn",  "minbtn",   "customeBtn",
                                        "treatyBtn", "treatyCb", "defaultInstallBtn"};
    EXPECT_EQ(Walk(back.size(), true), back);
}

TEST_F(KeyboardTest, SpaceTogglesTheTermsBoxAndTabSkipsWhatThatDisables) {
    OpenActive();
    auto* terms = dynamic_cast<skinui::CheckBox*>(Find("treatyCb"));
    ASSERT_NE(terms, nullptr);
    // The first Tab from the install button reaches the terms box.
    EXPECT_EQ(Move(XK_Tab), "treatyCb");
    PressKey(XK_space);
    // The box starts ticked, so one Space unticks it.
    ASSERT_TRUE(PumpUntil([&] { return !terms->GetCheck(); }, 5000));
    EXPECT_FALSE(Find("customeBtn")->IsEnabled());
    // With the box unticked, customeBtn is disabled and both directions step over it.
    EXPECT_EQ(Walk(2, false), (std::vector<std::string>{"treatyBtn", "minbtn"}));
    EXPECT_EQ(Walk(2, true), (std::vector<std::string>{"treatyBtn", "treatyCb"}));
    PressKey(XK_space);
    ASSERT_TRUE(PumpUntil([&] { return terms->GetCheck(); }, 5000));
    EXPECT_TRUE(Find("customeBtn")->IsEnabled());
}

TEST_F(KeyboardTest, TabOnTheCustomPageAndTheFolderEditKeepsItsKeys) {
    OpenActive();
    Click("customeBtn");
    ASSERT_EQ(window_.CurrentPage(), CMainWnd::kCustomPage);
    // Opening the custom page puts the focus on its install button, which is the end of the
    // eight-stop cycle below.
    EXPECT_EQ(Focused(), "customeInstallBtn");
    const std::vector<std::string> forward{"backBtn",        "minbtn",           "closebtn",
                                           "installDirEdit", "chDirBtn",         "createDSCb",
                                           "createQSCb",     "customeInstallBtn"};
    EXPECT_EQ(Walk(forward.size(), false), forward);

    // Four more Tabs from there pass backBtn, minbtn and closebtn and reach the folder edit.
    EXPECT_EQ(Walk(4, false).back(), "installDirEdit");
    skinui::Control* edit = Find("installDirEdit");
    const std::string folder = edit->GetText();
    PressKey(XK_x);
    PressKey(XK_space);  // typed, not a click
    // The edit adds typed characters at the end of its text, so Space inserts a space here instead
    // of acting as a click.
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == folder + "x "; }, 5000))
        << edit->GetText();
    PressKey(XK_BackSpace);
    PressKey(XK_BackSpace);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == folder; }, 5000)) << edit->GetText();
    // Tab still leaves the edit, which keeps only its typing keys.
    EXPECT_EQ(Move(XK_Tab), "chDirBtn");
    EXPECT_EQ(Move(XK_Tab, true), "installDirEdit");

    // Back to the welcome page by keyboard: its install button has the focus again.
    EXPECT_EQ(Walk(3, true).back(), "backBtn");
    PressKey(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kWelcomePage; }, 5000));
    EXPECT_EQ(Focused(), "defaultInstallBtn");
}

TEST_F(KeyboardTest, DialogsTakeTheKeyboardAndAnswerReturnAndEscape) {
    OpenActive();
    // Escape leaves the main window open (the Tab after it shows it was handled).
    PressKey(XK_Escape);
    // Escape leaves the window open and the focus in place: the next Tab from the install button
    // reaches treatyCb, as on a fresh window.
    EXPECT_EQ(Move(XK_Tab), "treatyCb");
    EXPECT_TRUE(window_.IsWindow());

    // Return answers kResultOk on three dialogs and kResultOther on MessageBox1Wnd.xml. Escape
    // always gives kResultOther.
    const struct {
        const char* layout;
        unsigned key;
        int result;
    } cases[] = {
        {"ExitTipWnd.xml", XK_Return, CMessageBoxWnd::kResultOk},
        {"ExitTipWnd.xml", XK_Escape, CMessageBoxWnd::kResultOther},
        {"NetworkTipWnd.xml", XK_Return, CMessageBoxWnd::kResultOk},
        {"NetworkTipWnd.xml", XK_Escape, CMessageBoxWnd::kResultOther},
        {"InstalledPathTipWnd.xml", XK_Return, CMessageBoxWnd::kResultOk},
        {"InstalledPathTipWnd.xml", XK_Escape, CMessageBoxWnd::kResultOther},
        {"MessageBox1Wnd.xml", XK_Return, CMessageBoxWnd::kResultOther},
    };
    for (const auto& c : cases) {
        // Made before ShowMessageBox, which runs the dialog's modal loop and returns only once the
        // dialog is answered. The key is pressed from inside that loop.
        DialogKey press(c.key);
        EXPECT_EQ(ShowMessageBox(host_, c.layout, &window_), c.result) << c.layout;
        EXPECT_TRUE(press.Pressed()) << c.layout;
        // Each dialog must give the keyboard back, or the next case's key and the walk below would
        // miss the main window.
        EXPECT_TRUE(PumpUntil([&] { return IsActive(window_); }, 5000))
            << "the main window takes the keyboard back after " << c.layout;
    }

    // Leaving by keyboard: the close button asks, and Return confirms.
    EXPECT_EQ(Walk(4, false).back(), "closebtn");
    // Set up before Return, since the exit dialog's loop runs while that key press is being
    // handled.
    DialogKey confirm(XK_Return);
    PressKey(XK_Return);
    // Confirming the exit dialog destroys the window.
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 10000));
    EXPECT_TRUE(confirm.Pressed());
}

}  // namespace
