// The installer's window seen from outside through AT-SPI, as a screen reader
// sees it: a private session bus, the accessibility bus it starts, and a
// small client (atspi_probe) in its own process.

#include "main_window_fixture.h"

namespace {

using namespace uitest;

class AtspiTest : public MainWindowTest {
protected:
    void SetUp() override {
        // A session bus of our own; it starts the accessibility bus on demand.
        const fs::path socket = testsupport::NewFolder("session-bus") / "bus";
        const std::string address = "unix:path=" + socket.string();
        // In a process group of its own, which the services it starts join.
        bus_ = std::make_unique<testsupport::BackgroundProcess>(
            std::vector<std::string>{"setsid", "dbus-daemon", "--session", "--nofork", "--nosyslog",
                                     "--address=" + address});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return fs::exists(socket); })) << bus_->Err();
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        setenv("NO_AT_BRIDGE", "0", 1);
        g_set_prgname(kApplicationName);
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        // The bus and what it started (the accessibility bus, the registry).
        if (bus_ && bus_->Pid() > 0) ::kill(-bus_->Pid(), SIGTERM);
    }

    static constexpr const char* kApplicationName = "vantyx-atspi-test";
    std::unique_ptr<testsupport::BackgroundProcess> bus_;
};

TEST_F(AtspiTest, AClientFindsTheInstallButtonAndTheTermsAndReadsTheProgress) {
    const fs::path go = testsupport::NewFolder("signals") / "go";
    Service service(ScriptPackage("echo 'Progress=0.5'\nwhile [ ! -f '" + go.string() +
                                  "' ]; do sleep 0.05; done\n"
                                  "echo 'FinsihCloseDetention=0'\necho 'State=Success'")
                        .string());
    InstallerConfig().m_DownloadUrl = service.Url();
    Open();

    // The client clicks the button itself; the window's loop answers it
    // meanwhile. A refusal to start (another test's product running) would
    // show a dialog: it is closed, and named below.
    DialogAnswers refusals(window_, {"closebtn"});
    testsupport::BackgroundProcess probe({VANTYX_ATSPI_PROBE, kApplicationName, "30"});
    ASSERT_TRUE(PumpUntil([&] { return probe.HasEnded(); }, 45000));
    for (const SeenDialog& dialog : refusals.Seen()) ADD_FAILURE() << dialog.text;
    EXPECT_EQ(probe.Wait(), 0) << probe.Out() << probe.Err();
    const std::string out = probe.Out();
    EXPECT_NE(out.find("push button 立即安装 showing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("check box 已同意 checked\n"), std::string::npos) << out;
    EXPECT_EQ(window_.CurrentPage(), CMainWnd::kInstallingPage);
    const size_t at = out.find("progress ");
    ASSERT_NE(at, std::string::npos) << out;
    const int read = std::stoi(out.substr(at + 9));
    EXPECT_GT(read, 0);
    EXPECT_LE(read, dynamic_cast<skinui::Progress*>(Find("installPrg"))->GetValue());

    testsupport::WriteFile(go, "");
    if (window_.CurrentPage() != CMainWnd::kInstallingPage) return;
    EXPECT_TRUE(PumpUntil([&] { return window_.CurrentPage() == CMainWnd::kFinishedPage; }));
}

}  // namespace
