// Headless renders of the main window's pages and of every dialog for the
// README. Run by scripts/screens, which names the folder in
// VANTYX_SCREENS_DIR.

#include <cstdlib>

#include "main_window_fixture.h"
#include "skinui/headless_host.h"
#include "skinui/tab_layout.h"

namespace {

using namespace uitest;

// Each dialog to render: the layout file it is built from, plus optional text and caption that
// replace the layout's own before rendering.
const struct {
    const char* layout;
    const char* text;  // nullptr: the layout's own
    const char* caption;
} kDialogs[] = {
    {"InstalledPathTipWnd.xml", nullptr, nullptr},
    {"exitTipWnd.xml", nullptr, nullptr},
    {"NetworkTipWnd.xml", nullptr, nullptr},
    {"MessageBox1Wnd.xml", kProductRunningText, kCheckCaption},
    {"MessageBox2Wnd.xml", kLowDiskSpaceText, kCheckCaption},
};

// File-name suffixes for the main tab's pages, indexed by the same 0..3 number that SelectItem
// receives.
const char* const kPages[] = {"welcome", "custom", "installing", "finished"};

// The output folder is the environment variable when set, otherwise a screens folder under the
// build tree; the test creates it before any write.
fs::path Out() {
    const char* folder = getenv("VANTYX_SCREENS_DIR");
    return folder ? fs::path(folder) : fs::path(VANTYX_BINARY_DIR) / "screens";
}

// Drops the last four characters, the .xml suffix, so exitTipWnd.xml gives
// headless-exitTipWnd.png.
std::string Stem(const char* layout) {
    std::string name = layout;
    return name.substr(0, name.size() - 4);
}

class ScreensChild : public MainWindowTest {};

TEST_F(ScreensChild, HeadlessRendersOfEveryPageAndDialog) {
    fs::create_directories(Out());
    skinui::HeadlessHost host;
    for (int page = 0; page < 4; ++page) {
        // Each page gets a new window, so every render starts from the layout as loaded.
        CMainWnd window;
        ASSERT_TRUE(window.Create(host));
        auto* tab =
            static_cast<skinui::TabLayout*>(window.GetPaintManager().FindControl("mainTabLt"));
        tab->SelectItem(page, true);
        ASSERT_TRUE(skinui::HeadlessHost::RenderToPng(
            window, (Out() / (std::string("headless-main-") + kPages[page] + ".png")).string()));
    }
    // The welcome page on a screen of double density.
    skinui::HeadlessHost hidpi(2);
    CMainWnd dense;
    ASSERT_TRUE(dense.Create(hidpi));
    ASSERT_TRUE(skinui::HeadlessHost::RenderToPng(
        dense, (Out() / "headless-main-welcome@2x.png").string()));
    for (const auto& d : kDialogs) {
        // Every dialog is built from its own layout file through the same message-box class.
        CMessageBoxWnd dialog(SkinDescriptor::ForSkinFile(d.layout));
        ASSERT_TRUE(dialog.Create(host)) << d.layout;
        if (d.text) dialog.GetTextLabel()->SetText(d.text);
        if (d.caption) dialog.GetCaptionLabel()->SetText(d.caption);
        ASSERT_TRUE(skinui::HeadlessHost::RenderToPng(
            dialog, (Out() / ("headless-" + Stem(d.layout) + ".png")).string()));
    }
}

}  // namespace
