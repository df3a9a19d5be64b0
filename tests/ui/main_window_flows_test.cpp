// The main window's flows on a private X server: an installation already
// recorded, the checks that refuse to start, leaving, the custom page, and
// the finish as the package asks for it.

#include <cstdlib>

#include "main_window_fixture.h"

namespace {

using namespace uitest;

// The demo product installed into a folder as an earlier run leaves it, with
// a file only the old version has, and recorded in the registry store.
fs::path RecordInstallation() {
    // The folder carries the product's folder name, as an installed product's folder would.
    const fs::path folder = testsupport::NewFolder("installed") / "VantyxAudioEditor";
    fs::create_directories(folder / "samples");
    fs::copy_file(VANTYX_DEMO_PRODUCT, folder / kProductExecutableName);
    fs::copy_file(VANTYX_SOURCE_DIR "/tools/demo-package/uninst.ep", folder / "uninst.ep");
    // Gives the owner read, write and run rights on both copies, so the product and the
    // uninstaller can be started from here.
    for (const char* file : {kProductExecutableName, "uninst.ep"}) {
        fs::permissions(folder / file, fs::perms::owner_all, fs::perm_options::add);
    }
    // Tests tell whether the old uninstaller ran by checking whether this file is gone.
    testsupport::WriteFile(folder / "samples" / "old-version.wav", "old");
    InstallRecord record;
    record.m_InstalledDir = folder.string();
    // The window reads this record when it opens, which brings up the existing-installation dialog
    // in the tests below.
    record.WriteInstallRecord();
    return folder;
}

// A program that sleeps, started under the given file name.
std::unique_ptr<testsupport::BackgroundProcess> RunAs(const std::string& name) {
    const fs::path program = testsupport::NewFolder("running") / name;
    // A copy of sleep with the requested name, so FindProcess matches it by that name.
    fs::copy_file("/bin/sleep", program);
    // The returned object holds a process that sleeps for 60 seconds; the caller keeps it for as
    // long as the refusal must see it.
    auto process =
        std::make_unique<testsupport::BackgroundProcess>(std::vector<std::string>{program, "60"});
    // Returns only after the process can be found, so the check under test cannot run before it
    // exists.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Utils::FindProcess(name.c_str()) != 0; }));
    return process;
}

using FlowTest = MainWindowTest;

fs::path DataHome() {
    // Follows the XDG rule: XDG_DATA_HOME when set and not empty, otherwise HOME/.local/share. The
    // quick-launch entry is looked for there.
    const char* data = getenv("XDG_DATA_HOME");
    return data && *data ? fs::path(data) : fs::path(getenv("HOME")) / ".local/share";
}

TEST_F(FlowTest, InstallingTheNewVersionRunsTheOldUninstallerFirst) {
    const fs::path folder = RecordInstallation();
    Service service;
    InstallerConfig().m_DownloadUrl = service.Url();
    DialogAnswers answers(window_, {"okBtn"});
    Open();
    // The dialog comes up and is answered while Open runs, so its record is already there.
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].layout, "InstalledPathTipWnd.xml");
    // Answering okBtn starts the install with no further click.
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // The file only the old version had is gone, so the old uninstaller ran before the new
    // package.
    EXPECT_FALSE(fs::exists(folder / "samples" / "old-version.wav")) << "the old version stays";
    EXPECT_TRUE(fs::exists(folder / "set.ini"));
    EXPECT_TRUE(fs::exists(folder / "uninst.ep"));
    // The record still names the same folder.
    EXPECT_EQ(window_.Record().m_InstalledDir, folder.string());
}

TEST_F(FlowTest, OpeningTheInstalledProductStartsItAndCloses) {
    const fs::path folder = RecordInstallation();
    DialogAnswers answers(window_, {"cancelBtn"});
    Open();
    ASSERT_EQ(answers.Seen().size(), 1u);
    // cancelBtn starts the installed product and closes the installer.
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 5000));
    const platform::ProcessId product = Utils::FindProcess(kProductExecutableName);
    ASSERT_NE(product, 0);
    // The running program's executable is the copy in the recorded folder, not some other copy.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(product) + "/exe"),
              folder / kProductExecutableName);
    // Nothing was uninstalled on this path.
    EXPECT_TRUE(fs::exists(folder / "samples" / "old-version.wav"));
}

TEST_F(FlowTest, ClosingTheExistingInstallationDialogClosesTheInstaller) {
    const fs::path folder = RecordInstallation();
    DialogAnswers answers(window_, {"closebtn"});
    Open();
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 5000));
    // Closing the dialog neither starts the product nor installs anything.
    EXPECT_EQ(Utils::FindProcess(kProductExecutableName), 0);
    EXPECT_TRUE(fs::exists(folder / "samples" / "old-version.wav"));
    EXPECT_FALSE(fs::exists(folder / "set.ini"));
}

TEST_F(FlowTest, UpdateModeWaitsForTheRunningProductToExit) {
    const fs::path folder = RecordInstallation();
    // The product runs from the recorded folder; TearDown ends whatever is left of it.
    testsupport::BackgroundProcess product({(folder / kProductExecutableName).string()});
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return Utils::FindProcess(kProductExecutableName) != 0; }));
    Service service;
    InstallerConfig().m_DownloadUrl = service.Url();
    // In update mode the install waits while the product runs.
    InstallerConfig().m_InsNew = true;
    DialogAnswers answers(window_, {"okBtn"});
    Open();
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kInstallingPage; }));
    // Half a second on the installing page with the product still up must leave its files
    // untouched.
    PumpFor(500);
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kInstallingPage)
        << "installed over a running product";
    EXPECT_TRUE(fs::exists(folder / "samples" / "old-version.wav"));
    ::kill(Utils::FindProcess(kProductExecutableName), SIGTERM);
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // gtest builds the failure message only when the check fails, so element 0 is read only when a
    // dialog was seen.
    EXPECT_TRUE(answers.Seen().empty()) << answers.Seen()[0].layout;
    EXPECT_FALSE(fs::exists(folder / "samples" / "old-version.wav"));
    EXPECT_TRUE(fs::exists(folder / "set.ini"));
}

TEST_F(FlowTest, EveryRefusedStartShowsWhyAndInstallsNothing) {
    // Each case arranges one cause for refusal, starts the install the named way, and expects one
    // dialog with the given layout and text. closes tells whether the installer then quits.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<testsupport::BackgroundProcess>()> arrange;
        const char* folder;  // typed on the custom page; nullptr: the quick install
        const char* layout;
        std::string text;
        bool closes;
    };
    const std::string lowSpace = kLowDiskSpaceText;
    const Case cases[] = {
        {"product running", [] { return RunAs(kProductExecutableName); }, nullptr,
         "MessageBox1Wnd.xml", kProductRunningText, true},
        {"uninstaller copy running", [] { return RunAs(kUninstallerCopyName); }, nullptr,
         "MessageBox1Wnd.xml", kProductRunningText, false},
        {"invalid folder", [] { return nullptr; }, "/proc/1/nowhere/VantyxAudioEditor",
         "MessageBox2Wnd.xml", kInvalidFolderText, false},
        {"less than 1 GiB free",
         [] {
             // 1073741823 is one byte under 1 GiB (1073741824), just below the limit named in the
             // case.
             setenv("TARVO_FREE_DISK_BYTES", "1073741823", 1);
             return nullptr;
         },
         nullptr, "MessageBox2Wnd.xml", lowSpace, false},
        {"no network",
         [] {
             // No connectivity, so the network check refuses.
             setenv("TARVO_CONNECTIVITY", "none", 1);
             return nullptr;
         },
         nullptr, "MessageBox2Wnd.xml", "当前网络环境较差，请在网络通畅时进行安装", false},
    };
    // A refusal that fails would install from here and reach the installing page.
    InstallerConfig().m_DownloadUrl = "http://127.0.0.1:9/software/195";
    // Each case has its own window, so a case that closes its window leaves the next one
    // unaffected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainWnd window;
        ASSERT_TRUE(window.Create(host_));
        window.ShowWindow();
        // running owns the started process until the end of this pass, so the process stays up
        // while the refusal is checked.
        auto running = c.arrange();
        DialogAnswers answers(window, {"closebtn"});
        const int page = c.folder ? CMainWnd::kCustomPage : CMainWnd::kWelcomePage;
        StartInstallFrom(window, c.folder);
        ASSERT_TRUE(PumpUntil([&] { return !answers.Seen().empty(); }, 10000));
        EXPECT_EQ(answers.Seen()[0].layout, c.layout);
        EXPECT_EQ(answers.Seen()[0].text, c.text);
        // Only the running product closes the installer. The running uninstaller copy shows the
        // same text but keeps the installer open.
        if (c.closes) {
            EXPECT_TRUE(PumpUntil([&] { return !window.IsWindow(); }, 5000));
        } else {
            PumpFor(300);
            ASSERT_TRUE(window.IsWindow());
            EXPECT_EQ(window.CurrentPage(), page);
            // The install button is enabled again after the refusal.
            EXPECT_TRUE(window.GetPaintManager().FindControl("customeInstallBtn")->IsEnabled());
            window.Close(0);
            PumpUntil([&] { return !window.IsWindow(); }, 2000);
        }
        EXPECT_EQ(answers.Seen().size(), 1u);
        // Restores both variables, so the next case starts with full connectivity and the real
        // free space.
        unsetenv("TARVO_FREE_DISK_BYTES");
        setenv("TARVO_CONNECTIVITY", "full", 1);
    }
}

TEST_F(FlowTest, LeavingAsksFirstOnTheWelcomeAndCustomPages) {
    const struct {
        int page;
        const char* answer;
        bool closes;
    } cases[] = {
        {CMainWnd::kWelcomePage, "cancelBtn", false},  // 否
        {CMainWnd::kWelcomePage, "okBtn", true},       // 是
        {CMainWnd::kCustomPage, "cancelBtn", false},
        {CMainWnd::kCustomPage, "okBtn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " on page " + std::to_string(c.page));
        CMainWnd window;
        ASSERT_TRUE(window.Create(host_));
        window.ShowWindow();
        // The custom page is reached by activating customeBtn before the close button is tried.
        if (c.page == CMainWnd::kCustomPage) {
            dynamic_cast<skinui::Button*>(window.GetPaintManager().FindControl("customeBtn"))
                ->Activate();
        }
        // Made after the page change, so the only dialog it sees is the one the close button
        // brings.
        DialogAnswers answers(window, {c.answer});
        dynamic_cast<skinui::Button*>(window.GetPaintManager().FindControl("closebtn"))->Activate();
        // The close button's dialog runs its loop inside Activate, so it was answered before
        // Activate returned.
        ASSERT_EQ(answers.Seen().size(), 1u);
        // The page recorded while the dialog showed is the page the dialog was asked from.
        EXPECT_EQ(answers.Seen()[0].page, c.page);
        if (c.closes) {
            EXPECT_TRUE(PumpUntil([&] { return !window.IsWindow(); }, 5000));
        } else {
            PumpFor(300);
            EXPECT_TRUE(window.IsWindow());
            // The cancel answer leaves the page unchanged.
            EXPECT_EQ(window.CurrentPage(), c.page);
            window.Close(0);
            PumpUntil([&] { return !window.IsWindow(); }, 2000);
        }
    }
}

// Installs from the custom page into a typed folder with the shortcut boxes
// ticked as told.
class CustomPageTest : public MainWindowTest,
                       public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(CustomPageTest, InstallsIntoTheTypedFolderWithTheShortcutsTicked) {
    // The first member ticks the desktop shortcut, the second the quick-launch entry.
    const auto [desktop, quickLaunch] = GetParam();
    Service service;
    InstallerConfig().m_DownloadUrl = service.Url();
    const fs::path folder = testsupport::NewFolder("typed") / "VantyxAudioEditor";
    Open();
    Click("customeBtn");
    Find("installDirEdit")->SetText(folder.string());
    for (const auto& [name, ticked] :
         {std::pair{"createDSCb", desktop}, std::pair{"createQSCb", quickLaunch}}) {
        auto* box = dynamic_cast<skinui::CheckBox*>(Find(name));
        // Activate toggles the box, so it is used only when the state differs from the wanted one.
        // Each box ends as asked, whatever its default.
        if (box->GetCheck() != ticked) box->Activate();
    }
    Click("customeInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    EXPECT_EQ(window_.Record().m_InstalledDir, folder.string());
    EXPECT_TRUE(fs::exists(folder / "set.ini"));
    // The desktop file exists under HOME/Desktop exactly when the desktop box was ticked.
    EXPECT_EQ(fs::exists(fs::path(getenv("HOME")) / "Desktop/VantyxAudioEditor.desktop"), desktop);
    EXPECT_EQ(fs::exists(DataHome() / "applications/VantyxAudioEditor.desktop"), quickLaunch);
}

// Each case ticks one box alone, so one shortcut cannot pass for the other.
INSTANTIATE_TEST_SUITE_P(Shortcuts, CustomPageTest,
                         ::testing::Values(std::pair{true, false}, std::pair{false, true}));

// Drives the window's folder chooser from inside the loop the chooser runs:
// once it is on screen it is taken to `folder` and answered with `response`.
// One that never comes up within the limit is answered with cancel, so that
// a fault fails the test instead of holding it.
class FolderChooserDriver {
public:
    // start_ marks when the twenty-second limit starts counting.
    FolderChooserDriver(fs::path folder, GtkResponseType response)
        : folder_(std::move(folder)), response_(response), start_(g_get_monotonic_time()) {
        // Fires every 20 ms on the default context, so ticks keep coming while the chooser's own
        // loop runs.
        source_ = g_timeout_add(20, &FolderChooserDriver::Tick, this);
    }
    // source_ is zero once Tick has removed itself, so the source is never removed twice.
    ~FolderChooserDriver() {
        if (source_) g_source_remove(source_);
    }
    bool Answered() const { return answered_; }
    const std::string& Title() const { return title_; }
    GtkWindow* Owner() const { return owner_; }
    bool Modal() const { return modal_; }

private:
    // Twenty seconds in microseconds, the unit of g_get_monotonic_time.
    static constexpr gint64 kLimitUs = 20 * G_USEC_PER_SEC;

    // Only a mapped chooser, one that is on screen, counts; if there are several, the last in the
    // list wins.
    static GtkWidget* FindChooser() {
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                found = GTK_WIDGET(w->data);
        }
        // Frees only the list; the windows themselves stay.
        g_list_free(windows);
        return found;
    }

    static gboolean Tick(gpointer data) {
        auto* self = static_cast<FolderChooserDriver*>(data);
        GtkWidget* chooser = FindChooser();
        if (!chooser) {
            // Keeps waiting up to the limit. After that it fails, stops ticking and leaves
            // answered_ false, so the test's check of Answered fails too.
            if (g_get_monotonic_time() - self->start_ < kLimitUs) return G_SOURCE_CONTINUE;
            ADD_FAILURE() << "no folder chooser came up";
            self->source_ = 0;
            return G_SOURCE_REMOVE;
        }
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (!self->moved_) {
            // On the first tick with the chooser shown, its title, owner and modality are kept for
            // the test, then it is told to go to the folder.
            self->title_ = gtk_window_get_title(GTK_WINDOW(chooser));
            self->owner_ = gtk_window_get_transient_for(GTK_WINDOW(chooser));
            self->modal_ = gtk_window_get_modal(GTK_WINDOW(chooser));
            gtk_file_chooser_set_current_folder(files, self->folder_.c_str());
            self->moved_ = true;
            // The chooser moves to the folder asynchronously, so the answer waits for later ticks.
            return G_SOURCE_CONTINUE;
        }
        // The folder is taken once the chooser has gone there.
        gchar* current = gtk_file_chooser_get_current_folder(files);
        // The C string is compared as a path, so the chooser's folder must equal folder_.
        const bool there = current && self->folder_ == current;
        g_free(current);
        const bool late = g_get_monotonic_time() - self->start_ >= kLimitUs;
        if (!there && !late) return G_SOURCE_CONTINUE;
        EXPECT_TRUE(there) << "the chooser did not go to " << self->folder_;
        // A chooser that never reached the folder is cancelled, so no other folder is taken as the
        // choice.
        gtk_dialog_response(GTK_DIALOG(chooser), there ? self->response_ : GTK_RESPONSE_CANCEL);
        self->answered_ = true;
        self->source_ = 0;
        return G_SOURCE_REMOVE;
    }

    fs::path folder_;
    GtkResponseType response_;
    gint64 start_;
    guint source_ = 0;
    bool moved_ = false;
    bool answered_ = false;
    bool modal_ = false;
    std::string title_;
    GtkWindow* owner_ = nullptr;
};

// The custom page's folder button opens a chooser over the window; a folder
// chosen there becomes the product's folder inside it, and the install goes
// there. Cancelled, the chooser changes nothing.
TEST_F(FlowTest, AFolderChosenInTheChooserIsWhereTheProductGoes) {
    // The chooser looks for no desktop services a private display lacks.
    setenv("GTK_USE_PORTAL", "0", 1);
    setenv("GIO_USE_VFS", "local", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    Service service;
    InstallerConfig().m_DownloadUrl = service.Url();
    const fs::path chosen = testsupport::NewFolder("chosen");
    // No dialog is expected; one that comes (a refusal) is closed and counted.
    DialogAnswers answers(window_, {"closebtn"});
    Open();
    Click("customeBtn");
    // The edit's default folder, which the cancelled chooser must leave as it is.
    const std::string typed = Find("installDirEdit")->GetText();
    {
        // Each driver lives in its own block, so its timer is gone before the next driver starts.
        FolderChooserDriver driver(chosen, GTK_RESPONSE_CANCEL);
        Click("chDirBtn");
        // Click returns only after the chooser's loop has ended, so the answer is already given.
        ASSERT_TRUE(driver.Answered());
        EXPECT_EQ(driver.Title(), "选择一个文件夹");
        EXPECT_TRUE(driver.Modal());
        // The chooser is transient for the main window's GTK window.
        EXPECT_EQ(driver.Owner(), GTK_WINDOW(skinui::GtkHost::WidgetOf(window_.GetNative())));
    }
    EXPECT_EQ(Find("installDirEdit")->GetText(), typed);
    {
        FolderChooserDriver driver(chosen, GTK_RESPONSE_ACCEPT);
        Click("chDirBtn");
        ASSERT_TRUE(driver.Answered());
    }
    // The window appends the product's folder name to the chosen folder.
    const fs::path folder = chosen / "VantyxAudioEditor";
    EXPECT_EQ(Find("installDirEdit")->GetText(), folder.string());
    Click("customeInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    EXPECT_EQ(window_.Record().m_InstalledDir, folder.string());
    // A file from the package shows that the install went into that folder.
    EXPECT_TRUE(fs::exists(folder / "zoviruzarivodo.exe"));
    // As above, the message with element 0 is built only when the check fails.
    EXPECT_TRUE(answers.Seen().empty()) << answers.Seen()[0].text;
}

// The finish of a package of our own that reports the product's program.
std::string FinishLines(const fs::path& product, const char* style, int closeDelay) {
    // The status lines of a finish: the product's path, the start style, an empty start address,
    // no top-show delay, the close delay, and success last.
    return "echo 'ExePath=" + product.string() + "'\necho 'StartupStyle=" + style +
           "'\necho 'StartUrl='\necho 'TopShowDetention=0'\necho 'FinsihCloseDetention=" +
           std::to_string(closeDelay) + "'\necho 'State=Success'";
}

fs::path ProductCopy() {
    // A copy of its own, so ExePath names a program that only this test starts.
    const fs::path product = testsupport::NewFolder("product") / kProductExecutableName;
    fs::copy_file(VANTYX_DEMO_PRODUCT, product);
    return product;
}

TEST_F(FlowTest, OpenProductButtonStartsTheProductTheUserAskedFor) {
    const fs::path product = ProductCopy();
    Service service(ScriptPackage(FinishLines(product, "UserStartup", 0)).string());
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();
    Click("defaultInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    PumpFor(300);
    // With UserStartup the product waits for the click, so 300 ms must pass with no product
    // running.
    EXPECT_EQ(Utils::FindProcess(kProductExecutableName), 0) << "started without the click";
    Click("openProduceBtn");
    EXPECT_TRUE(PumpUntil([] { return Utils::FindProcess(kProductExecutableName) != 0; }, 5000));
    // Starting the product also closes the installer.
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 5000));
}

TEST_F(FlowTest, FinishedPageClosesItselfAfterThePackagesDelay) {
    const fs::path product = ProductCopy();
    // Style None with a 400 ms close delay: the window must close on its own and start nothing.
    Service service(ScriptPackage(FinishLines(product, "None", 400)).string());
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();
    Click("defaultInstallBtn");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    EXPECT_TRUE(PumpUntil([&] { return !window_.IsWindow(); }, 5000));
    EXPECT_EQ(Utils::FindProcess(kProductExecutableName), 0);
}

TEST_F(FlowTest, ProgressTextAsksForPatienceAfterAMinute) {
    const fs::path go = testsupport::NewFolder("signals") / "go";
    Service service(ScriptPackage("echo 'Progress=0.3'\nwhile [ ! -f '" + go.string() +
                                  "' ]; do sleep 0.05; done\necho 'Progress=0.6'\n"
                                  "echo 'FinsihCloseDetention=0'\necho 'State=Success'")
                        .string());
    InstallerConfig().m_DownloadUrl = service.Url();
    // 4294960000 is 7296 below 2 to the 32, so the counter wraps 7296 ms after this starting
    // value.
    uint32_t now = 4294960000u;  // the tick count wraps on the way
    // The window reads the tick count through this lambda, which sees later changes to now by
    // reference.
    window_.SetTickSource([&now] { return now; });
    Open();
    Click("defaultInstallBtn");
    auto* bar = dynamic_cast<skinui::Progress*>(Find("installPrg"));
    // With m_DownloadScale at 0.7 this is 70, so a bar past it means install progress has arrived.
    const int downloaded = static_cast<int>(InstallerConfig().m_DownloadScale * 100);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetValue() > downloaded; }));
    // Before a minute has passed, the label carries the shorter wait text.
    EXPECT_NE(Find("progressLb")->GetText().find("，请稍候..."), std::string::npos)
        << Find("progressLb")->GetText();
    // One millisecond past a minute: now wraps to 52705, yet the unsigned difference from
    // 4294960000 is still 60001.
    now += 60 * 1000 + 1;
    // Releasing the script lets a new progress line arrive, by which time the label has switched
    // to the patience text.
    testsupport::WriteFile(go, "");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    EXPECT_NE(Find("progressLb")->GetText().find("，请耐心等待..."), std::string::npos)
        << Find("progressLb")->GetText();
}

// A download that fails for good offers to try again; taken, the retry
// installs, and the bar's install share goes on from the smoothed fraction an
// earlier attempt of this window reached, not from the start of that share.
TEST_F(FlowTest, ARetryAfterAFailedDownloadContinuesFromTheSmoothedFraction) {
    const fs::path signals = testsupport::NewFolder("signals");
    const std::string ranOnce = (signals / "ran-once").string();
    const std::string go = (signals / "go").string();
    // The first run reports half of its work and fails; the second reports a
    // tenth and waits to be let go.
    const fs::path package =
        ScriptPackage("if [ ! -f '" + ranOnce + "' ]; then touch '" + ranOnce +
                      "'; echo 'Progress=0.5'; echo 'Error=第一次安装失败'; exit 1; fi\n"
                      "echo 'Progress=0.1'\nwhile [ ! -f '" +
                      go +
                      "' ]; do sleep 0.05; done\n"
                      "echo 'FinsihCloseDetention=0'\necho 'State=Success'");
    // The first download arrives; the next six requests for the body fail,
    // as many as one download tries before it gives up; then it serves again.
    Service service(package.string(), {"--status", "500", "--status-get-only", "--status-skip", "1",
                                       "--status-times", "6"});
    InstallerConfig().m_DownloadUrl = service.Url();
    // The expected bar value below rests on this 0.7 share.
    ASSERT_EQ(InstallerConfig().m_DownloadScale, 0.7);
    // The first dialog, the failed install, is closed; the second, the failed download, is
    // answered with okBtn.
    DialogAnswers answers(window_, {"closebtn", "okBtn"});
    Open();
    auto* bar = dynamic_cast<skinui::Progress*>(Find("installPrg"));

    Click("defaultInstallBtn");
    // After the script's error the window goes back to the welcome page.
    ASSERT_TRUE(PumpUntil([&] {
        return answers.Seen().size() == 1 && window_.CurrentPage() == CMainWnd::kWelcomePage;
    }));
    EXPECT_EQ(answers.Seen()[0].layout, "MessageBox2Wnd.xml");
    EXPECT_EQ(answers.Seen()[0].text, "第一次安装失败");
    // The bar starts again from 0 after the failed attempt.
    EXPECT_EQ(bar->GetValue(), 0);

    // The next attempt's download fails; 重新安装 starts the install again.
    Click("defaultInstallBtn");
    // The limit is sixty seconds because the download tries six times before its dialog comes.
    ASSERT_TRUE(PumpUntil([&] { return answers.Seen().size() == 2; }, 60000));
    EXPECT_EQ(answers.Seen()[1].layout, "NetworkTipWnd.xml");
    // The download dialog comes while the installing page is shown.
    EXPECT_EQ(answers.Seen()[1].page, CMainWnd::kInstallingPage);

    // Install events so far carried 0 and 0.5 (the failed run), then 0 and
    // 0.1: the smoothed fraction went 0.15, 0.5, 0.65, 0.8, and the bar shows
    // 70 + 30 * 0.8. Started afresh it would stop at 70 + 30 * 0.3 = 79.
    EXPECT_TRUE(PumpUntil([&] { return bar->GetValue() == 94; })) << bar->GetValue();
    // The script now waits for the go file, so the install is still running at 94.
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kInstallingPage);
    testsupport::WriteFile(go, "");
    ASSERT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
    // Success fills the bar to 100.
    EXPECT_EQ(bar->GetValue(), 100);
    // No other dialog came.
    EXPECT_EQ(answers.Seen().size(), 2u);
}

}  // namespace
