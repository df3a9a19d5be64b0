// The installer's main window on a private X server, installing the demo
// package from the test download service.

#include "main_window_fixture.h"
#include "platform/utf8.h"
#include "ui/package_key_dialog.h"

namespace {

using namespace uitest;

// Runs the whole quick install against a local download service, from the welcome page through the
// installing page to the finished page, then checks the install record, the installed folder and
// how the close button behaves at the end.
TEST_F(MainWindowTest, QuickInstallReachesTheFinishedPageAndRecordsTheInstallation) {
    Service service;
    // The URL is set before Open(), so the window created there sees the local service and not the
    // configured one.
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kWelcomePage);
    skinui::PaintManager& pm = window_.GetPaintManager();
    // Watches the timer that the sequence animation registers on the paint manager. The checks
    // below test whether that timer is running, not whether the label is visible.
    const auto animating = [&] {
        return pm.HasTimer(Find("progressAnLb"), SequenceAnimation::kTimerId);
    };
    EXPECT_FALSE(animating()) << "the installing page's animation runs out of sight";
    Click("defaultInstallBtn");

    // Looked up once and polled for the rest of the install. The assert stops the test before any
    // PumpUntil could dereference a null bar.
    auto* bar = dynamic_cast<skinui::Progress*>(Find("installPrg"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kInstallingPage; }));
    // Closing is refused while the package is on its way.
    window_.DispatchMessage({skinui::Message::kClose});
    // The refused close leaves the window alive. While the install runs, the title group stays
    // hidden and the animation timer is running.
    EXPECT_TRUE(window_.IsWindow());
    EXPECT_FALSE(Find("titleGrpCtn")->IsVisible());
    EXPECT_TRUE(animating());
    // Nor does it run while the window is minimised.
    window_.DispatchMessage({skinui::Message::kSize, skinui::kSizeMinimized, 0, 0});
    EXPECT_FALSE(animating()) << "the animation runs in a minimised window";
    // Restoring with a packed 600x400 size has to start the timer again after minimising stopped
    // it.
    window_.DispatchMessage(
        {skinui::Message::kSize, skinui::kSizeRestored, skinui::PackSize({600, 400}), 0});
    EXPECT_TRUE(animating());
    // Waits for progress above 70 before reading the label, so the label already shows the
    // installing text. On failure, the message prints the value reached.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetValue() > 70; })) << bar->GetValue();
    EXPECT_NE(Find("progressLb")->GetText().find("正在安装中:"), std::string::npos);
    Screenshot("xvfb-mainWnd-installing.png");

    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // On the finished page the bar reads exactly 100, the background switches to bg4 and the
    // animation timer is gone.
    EXPECT_EQ(bar->GetValue(), 100);
    EXPECT_EQ(Find("winCtn")->GetBkImage(), "res\\mainWnd\\bg4.png");
    EXPECT_FALSE(animating());
    // The package asked for the product to start at once; its window would
    // stand in front of the installer's in the screenshot.
    EXPECT_TRUE(PumpUntil([] { return Utils::FindProcess(kProductExecutableName) != 0; }, 5000));
    EndProducts();
    Screenshot("xvfb-mainWnd-finished.png");

    // The window's own record of where it installed. A fresh InstallRecord read back from storage
    // must give the same folder and report an existing install, which shows the record was
    // written.
    const std::string folder = window_.Record().m_InstalledDir;
    ASSERT_FALSE(folder.empty());
    InstallRecord record;
    record.ReadInstallRecord();
    EXPECT_EQ(record.m_RecordedInstallDir, folder);
    EXPECT_TRUE(record.m_HasExistingInstall);
    // The settings file stays in the installed folder. The downloaded package executable is not
    // left behind.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "set.ini"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "__Package_VantyxAudioEditor.exe"));

    // On the finished page the close button closes without asking.
    Click("closebtn");
    // No confirmation dialog appears on this page, so the window should be gone within 2 seconds.
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 2000));
}

// With the terms unticked, the custom button is disabled. The quick install button stays enabled,
// but clicking it only shows the tip and stays on the welcome page. Ticking the terms again opens
// the custom page.
TEST_F(MainWindowTest, TermsDecideWhatTheWelcomePageAllows) {
    Open();
    Screenshot("xvfb-mainWnd-welcome.png");
    // The window carries the program's icon.
    GdkPixbuf* icon =
        gtk_window_get_icon(GTK_WINDOW(skinui::GtkHost::WidgetOf(window_.GetNative())));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 64);
    auto* terms = dynamic_cast<skinui::CheckBox*>(Find("treatyCb"));
    auto* link = dynamic_cast<skinui::CheckBox*>(Find("treatyBtn"));
    ASSERT_NE(terms, nullptr);
    ASSERT_NE(link, nullptr);
    // The link starts ticked because the terms start accepted.
    EXPECT_TRUE(link->GetCheck());
    terms->Activate();
    EXPECT_FALSE(terms->GetCheck());
    EXPECT_FALSE(link->GetCheck());  // the link's tick mirrors the terms box
    link->Activate();                // opens the terms and changes no tick
    EXPECT_FALSE(link->GetCheck());
    EXPECT_FALSE(terms->GetCheck());
    EXPECT_FALSE(Find("customeBtn")->IsEnabled());
    EXPECT_TRUE(Find("defaultInstallBtn")->IsEnabled());
    Click("defaultInstallBtn");
    EXPECT_TRUE(Find("tipLbl")->IsVisible());
    // The condition never holds, so this simply pumps for 200 ms. That gives any page change time
    // to happen before the page is checked.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kWelcomePage);

    // Ticking the terms again enables the custom button and hides the tip.
    terms->Activate();
    EXPECT_TRUE(Find("customeBtn")->IsEnabled());
    EXPECT_FALSE(Find("tipLbl")->IsVisible());
    Click("customeBtn");
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kCustomPage);
    EXPECT_TRUE(Find("backBtn")->IsVisible());
    EXPECT_EQ(Find("winCtn")->GetBkImage(), "res\\mainWnd\\bg2.png");
    Screenshot("xvfb-mainWnd-custom.png");
}

TEST_F(MainWindowTest, DownloadFailureOffersToTryAgain) {
    // A loopback port that nothing listens on.
    InstallerConfig().m_DownloadUrl = "http://127.0.0.1:9/software/195";
    Open();
    // Filled in by the timer callback while the dialog is open. The window pointer lets the
    // callback read the main window's page at that moment.
    struct Seen {
        std::string layout;
        int page = -1;
        CMainWnd* window;
        std::string title;
    } seen{{}, -1, &window_, {}};
    // Polls every 20 ms until a message box shows. It then records the layout, the native title
    // and the main window's page, presses cancel, and removes itself. GLib needs a plain function
    // pointer, hence the unary plus on the captureless lambda.
    const guint watch = g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<Seen*>(data);
            CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
            if (!dialog) return G_SOURCE_CONTINUE;
            s->layout = dialog->GetSkinFile();
            s->title =
                gtk_window_get_title(GTK_WINDOW(skinui::GtkHost::WidgetOf(dialog->GetNative())));
            s->page = s->window->CurrentPage();
            dynamic_cast<skinui::Button*>(dialog->GetPaintManager().FindControl("cancelBtn"))
                ->Activate();
            return G_SOURCE_REMOVE;
        },
        &seen);
    Click("defaultInstallBtn");
    // Allows up to 60 seconds for the refused connection to reach the failure dialog.
    ASSERT_TRUE(PumpUntil([&] { return !seen.layout.empty(); }, 60000));
    EXPECT_EQ(seen.layout, "NetworkTipWnd.xml");
    EXPECT_EQ(seen.title, "消息框");
    EXPECT_EQ(seen.page, CMainWnd::kInstallingPage);
    // "Try later" leads back to where the installation was started.
    EXPECT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kWelcomePage; }, 2000));
    EXPECT_TRUE(window_.IsWindow());
    // The callback removed its own source once it ran. Only when no dialog ever appeared is the
    // source still registered and removed here.
    if (seen.layout.empty()) g_source_remove(watch);
}

// A pinned key that does not decode stops the installer before its window
// with the download-failure dialog; no key, or a good one, shows nothing.
TEST_F(MainWindowTest, AnUndecodablePackageKeyShowsTheDownloadFailureDialog) {
    std::string layout;
    // Unlike the watcher above, this one keeps running and presses okBtn on every dialog, keeping
    // the last layout seen. It is removed by hand at the end of the test.
    const guint watch = g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
            CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
            if (!dialog) return G_SOURCE_CONTINUE;
            *static_cast<std::string*>(data) = dialog->GetSkinFile();
            dynamic_cast<skinui::Button*>(dialog->GetPaintManager().FindControl("okBtn"))
                ->Activate();
            return G_SOURCE_CONTINUE;
        },
        &layout);
    // An empty key and a complete key both pass, and neither shows a dialog, so layout is still
    // empty.
    EXPECT_TRUE(ConfirmPackageKey(host_, ""));
    EXPECT_TRUE(
        ConfirmPackageKey(host_, "RWTltA8buhYdpDY46c4EY+B2sUmXzK434yLl2mfXixl/9xYwN6kONhOc"));
    EXPECT_EQ(layout, "");
    // The same key cut short fails, and the failure dialog is what filled layout.
    EXPECT_FALSE(ConfirmPackageKey(host_, "RWTltA8buhYdpDY46c4EY+B2sUmXzK434yLl2mfXixl"));
    EXPECT_EQ(layout, "NetworkTipWnd.xml");
    g_source_remove(watch);
}

// The product's folder name is appended after exactly one separator. A root choice gives "/" plus
// the name, and a trailing slash is not doubled.
TEST(ProductFolderTest, ChosenFolderGetsTheProductsFolder) {
    const struct {
        const char* chosen;
        const char* folder;
    } cases[] = {
        {"/", "/VantyxAudioEditor"},
        {"/home/ann/Apps", "/home/ann/Apps/VantyxAudioEditor"},
        {"/home/ann/Apps/", "/home/ann/Apps/VantyxAudioEditor"},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainWnd::ProductFolderIn(c.chosen), c.folder);
    // An ASCII path of 301 characters is cut so that the whole result is 259 bytes, which for
    // ASCII is also 259 characters.
    EXPECT_EQ(CMainWnd::ProductFolderIn("/" + std::string(300, 'a')).size(), 259u);
    // The limit counts characters, and no character is cut in two.
    std::string chinese = "/";
    // The input is "/" followed by 300 three-byte characters, 901 bytes in all. The result must
    // hold 259 characters, not 259 bytes, and must end on a character boundary.
    for (int i = 0; i < 300; ++i) chinese += "音";
    const std::string cut = CMainWnd::ProductFolderIn(chinese);
    EXPECT_EQ(platform::Utf8Length(cut), 259u);
    EXPECT_TRUE(platform::IsValidUtf8(cut));
}

// Only the first %d becomes the number and %% becomes a single per cent sign. Every other
// specifier, including later %d ones, is left as literal text.
TEST(ProgressTextTest, FormatsTheNumberSafely) {
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"正在安装中:%d%%，请稍候...", "正在安装中:35%，请稍候..."},
        {"%d", "35"},
        {"%s %n %d %d", "%s %n 35 %d"},  // only one number, nothing else is read
    };
    for (const auto& c : cases) EXPECT_EQ(CMainWnd::FormatProgressText(c.format, 35), c.text);
}

// The package script prints TopShowDetention=1500 and a success state. After another window covers
// the installer, the installer must come back above it within 5 seconds.
TEST_F(MainWindowTest, APackageAskingForTopShowRaisesTheFinishedWindow) {
    const fs::path package = ScriptPackage(
        "echo 'TopShowDetention=1500'\necho 'FinsihCloseDetention=0'\necho 'State=Success'");
    Service service(package.string());
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();
    Click("defaultInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));

    // Another program's window covers the installer.
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(other), 1280, 800);
    gtk_widget_show(other);
    GtkWidget* installer = skinui::GtkHost::WidgetOf(window_.GetNative());
    // First waits until the new window is stacked above the installer. The later check then proves
    // the installer raised itself, not that it was on top from the start.
    ASSERT_TRUE(
        PumpUntil([&] { return StackingPosition(other) > StackingPosition(installer); }, 1000));

    EXPECT_TRUE(
        PumpUntil([&] { return StackingPosition(installer) > StackingPosition(other); }, 5000));
    gtk_widget_destroy(other);
}

}  // namespace
