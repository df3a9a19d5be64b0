// The installer's main window on a private X server: the download service it
// installs from, the window's set-up, and helpers that click its controls and
// answer its dialogs.

#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/installer_config.h"
#include "install/find_process.h"
#include "install/pre_install_checks.h"
#include "records/install_record.h"
#include "skinui/button.h"
#include "skinui/check_box.h"
#include "skinui/gtk_host.h"
#include "skinui/paint_manager.h"
#include "skinui/progress.h"
#include "support/background_process.h"
#include "support/test_folder.h"
#include "support/test_package.h"
#include "ui/main_wnd.h"
#include "ui/message_box.h"
#include "ui/sequence_animation.h"
#include "ui/window_shadow.h"
#include "xvfb_display.h"

#include <gdk/gdkx.h>
// Xlib defines names such as None that clash with other headers; it comes last.
#include <X11/Xlib.h>

namespace uitest {

namespace fs = std::filesystem;

// The test download service serving a package (the demo's unless told)
// behind /software/195, with extra options of the service (faults).
class Service {
public:
    explicit Service(const std::string& package = VANTYX_DEMO_PACKAGE,
                     const std::vector<std::string>& options = {}) {
        const fs::path folder = testsupport::NewFolder("service");
        std::vector<std::string> command{
            "python3",     VANTYX_SOURCE_DIR "/tools/download-service/download_service.py",
            "--package",   package,
            "--port-file", (folder / "port").string()};
        command.insert(command.end(), options.begin(), options.end());
        process_ = std::make_unique<testsupport::BackgroundProcess>(command);
        EXPECT_TRUE(testsupport::WaitForFile(folder / "port")) << process_->Err();
        port_ = std::stoi(testsupport::ReadFile(folder / "port"));
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/software/195";
    }

private:
    std::unique_ptr<testsupport::BackgroundProcess> process_;
    int port_ = 0;
};

// A setup package of our own: a script that prints the given status lines,
// padded to the size of a real package.
inline fs::path ScriptPackage(const std::string& body) {
    return testsupport::WriteScriptPackage(testsupport::NewFolder("package") / "setup.exe", body);
}

// Starts the install as a user would: from the welcome page's quick-install
// button, or, given a folder, typed on the custom page and installed there.
inline void StartInstallFrom(CMainWnd& window, const char* folder) {
    auto click = [&](const char* name) {
        dynamic_cast<skinui::Button*>(window.GetPaintManager().FindControl(name))->Activate();
    };
    if (folder) {
        click("customeBtn");
        window.GetPaintManager().FindControl("installDirEdit")->SetText(folder);
        click("customeInstallBtn");
    } else {
        click("defaultInstallBtn");
    }
}

// A dialog the window showed, and how the test left it.
struct SeenDialog {
    std::string layout;
    std::string text;  // the caller's text, empty when the layout keeps its own
    int page = -1;     // the main window's page meanwhile
};

// Answers the window's dialogs as they come, with the named buttons in turn
// ("okBtn", "cancelBtn", "closebtn"), and remembers each.
class DialogAnswers {
public:
    DialogAnswers(CMainWnd& window, std::deque<std::string> buttons)
        : window_(window), buttons_(std::move(buttons)), answered_(CMessageBoxWnd::ShownCount()) {
        source_ = g_timeout_add(10, &DialogAnswers::Tick, this);
    }
    ~DialogAnswers() { g_source_remove(source_); }
    const std::vector<SeenDialog>& Seen() const { return seen_; }

private:
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<DialogAnswers*>(data);
        CMessageBoxWnd* dialog = CMessageBoxWnd::Showing();
        if (!dialog || CMessageBoxWnd::ShownCount() == self->answered_ || self->buttons_.empty())
            return G_SOURCE_CONTINUE;
        self->answered_ = CMessageBoxWnd::ShownCount();
        SeenDialog seen;
        seen.layout = dialog->GetSkinFile();
        if (dialog->GetTextLabel()) seen.text = dialog->GetTextLabel()->GetText();
        seen.page = self->window_.CurrentPage();
        self->seen_.push_back(seen);
        const std::string button = self->buttons_.front();
        self->buttons_.pop_front();
        auto* control =
            dynamic_cast<skinui::Button*>(dialog->GetPaintManager().FindControl(button));
        EXPECT_NE(control, nullptr) << button << " in " << seen.layout << ": " << seen.text;
        // A dialog left open would hold the test in its loop for good.
        if (!control) {
            control =
                dynamic_cast<skinui::Button*>(dialog->GetPaintManager().FindControl("closebtn"));
        }
        if (control) control->Activate();
        return G_SOURCE_CONTINUE;
    }

    CMainWnd& window_;
    std::deque<std::string> buttons_;
    int answered_;
    guint source_ = 0;
    std::vector<SeenDialog> seen_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display_.Start(1280, 800, error)) << error;
        setenv("NO_AT_BRIDGE", "1", 0);  // unless a test starts an accessibility bus
        // Nothing here may open a browser: no desktop handlers for addresses.
        // What GTK's own dialogs (the folder chooser) need stays in reach: the
        // MIME database its icons are recognised through, the icons and the
        // settings schemas; without them GTK aborts the program.
        const fs::path data = testsupport::NewFolder("no-handlers");
        for (const char* shared : {"mime", "icons", "glib-2.0"}) {
            std::error_code ignored;
            fs::create_directory_symlink(fs::path("/usr/share") / shared, data / shared, ignored);
        }
        setenv("XDG_DATA_DIRS", data.c_str(), 1);
        setenv("TARVO_CONNECTIVITY", "full", 1);
        ASSERT_TRUE(skinui::GtkHost::Open(nullptr, nullptr));
        CWindowShadow::Initialize(host_);
        InstallerConfig().m_IsCheckNet = true;
    }
    // The demo product started at the finish runs on the private display.
    void TearDown() override { EndProducts(); }

    static void EndProducts() {
        while (const platform::ProcessId product = Utils::FindProcess(kProductExecutableName)) {
            ::kill(product, SIGKILL);
            PumpUntil([&] { return Utils::FindProcess(kProductExecutableName) != product; }, 2000);
        }
    }

    void Open() {
        ASSERT_TRUE(window_.Create(host_));
        if (!window_.IsWindow()) return;  // closed from a dialog at start-up
        window_.ShowWindow();
        ASSERT_TRUE(PumpUntil([&] {
            if (!window_.IsWindow()) return true;
            GdkWindow* w = gtk_widget_get_window(skinui::GtkHost::WidgetOf(window_.GetNative()));
            return w && gdk_window_is_viewable(w);
        }));
    }
    skinui::Control* Find(const char* name) { return window_.GetPaintManager().FindControl(name); }
    void Click(const char* name) {
        auto* button = dynamic_cast<skinui::Button*>(Find(name));
        ASSERT_NE(button, nullptr) << name;
        button->Activate();
    }
    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 30000) {
        const guint tick = g_timeout_add(
            5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const gint64 end = g_get_monotonic_time() + limitMs * 1000LL;
        while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
        g_source_remove(tick);
        return done();
    }
    // Lets the loop run for a while, for what must not happen.
    static void PumpFor(int ms) {
        PumpUntil([] { return false; }, ms);
    }
    // Saves the window as the screen shows it, with a margin for its shadow,
    // beside the other renders of the build.
    void Screenshot(const std::string& name) {
        PumpFor(300);
        GdkWindow* w = gtk_widget_get_window(skinui::GtkHost::WidgetOf(window_.GetNative()));
        ASSERT_NE(w, nullptr);
        int x = 0, y = 0;
        gdk_window_get_origin(w, &x, &y);
        const int margin = 10;
        GdkPixbuf* screen = gdk_pixbuf_get_from_window(
            gdk_get_default_root_window(), x - margin, y - margin,
            gdk_window_get_width(w) + 2 * margin, gdk_window_get_height(w) + 2 * margin);
        ASSERT_NE(screen, nullptr);
        const fs::path out = fs::path(VANTYX_BINARY_DIR) / "skin-renders";
        fs::create_directories(out);
        gdk_pixbuf_save(screen, (out / name).c_str(), "png", nullptr, nullptr);
        g_object_unref(screen);
    }

    // Where a window stands among the screen's windows, bottom first.
    static int StackingPosition(GtkWidget* widget) {
        Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const ::Window wanted = GDK_WINDOW_XID(gtk_widget_get_window(widget));
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int position = -1;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                if (children[i] == wanted) position = static_cast<int>(i);
            }
            XFree(children);
        }
        return position;
    }

    testsupport::XvfbDisplay display_;
    skinui::GtkHost host_;
    CMainWnd window_;
};

}  // namespace uitest
