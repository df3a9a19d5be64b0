/*
 * Drives a headless window built from a skin layout through its GLib main loop to check how the
 * paint manager delivers notifications. Timers arrive as "timer" notifications carrying their id,
 * queued ones wait for the loop, and a forgotten control loses both; modal runs, bounded pumping,
 * centring, custom messages and icons are checked too. Tests that wait use RunUntil, so each check
 * on delayed delivery has a five-second limit. The fixture creates the window before each test and
 * finds okBtn, the control most timers are set on, and reads back the notifications TestWindow
 * keeps in arrival order.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include "platform/embedded_resources.h"
#include "skinui/container.h"
#include "skinui/headless_host.h"
#include "skinui/window_message.h"
#include "test_window.h"

namespace skinui {
namespace {

using testing::TestWindow;

// Runs the thread's main context until `done` or a time limit.
template <typename Done>
bool RunUntil(Done done, int limitMs = 5000) {
    // A ticking source keeps each iteration short when nothing else is due.
    const guint tick = g_timeout_add(
        10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // g_get_monotonic_time counts microseconds, so limitMs is multiplied by 1000.
    const gint64 end = g_get_monotonic_time() + limitMs * 1000;
    while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
    // The tick source is attached to the default context and returns G_SOURCE_CONTINUE, so it must
    // be removed here or it would keep firing in later tests.
    g_source_remove(tick);
    // Checks done once more so that a condition met on the last iteration still counts as success.
    return done();
}

class NotificationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ASSERT stops the test here if Create fails, so no control lookup runs on a window that
        // was not built.
        ASSERT_TRUE(window_.Create(host_));
        manager_ = &window_.GetPaintManager();
        button_ = manager_->FindControl("okBtn");
        ASSERT_NE(button_, nullptr);
    }
    int Count(const char* type) const {
        int n = 0;
        // The bool adds as 0 or 1, counting notifications whose type matches exactly.
        for (const auto& notification : window_.notifications) n += notification.type == type;
        return n;
    }

    HeadlessHost host_;
    TestWindow window_{"exitTipWnd.xml"};
    PaintManager* manager_ = nullptr;
    Control* button_ = nullptr;
};

TEST_F(NotificationTest, TimersArriveAsTimerNotificationsUntilKilled) {
    // Id 42 every 5 ms; the notification's wParam carries the id back.
    ASSERT_TRUE(manager_->SetTimer(button_, 42, 5));
    ASSERT_TRUE(RunUntil([&] { return Count("timer") >= 3; }));
    const Notification& tick = window_.notifications.back();
    EXPECT_EQ(tick.sender, button_);
    EXPECT_EQ(tick.wParam, 42u);
    EXPECT_GT(tick.timestamp, 0u);

    EXPECT_TRUE(manager_->KillTimer(button_, 42));
    // A second kill of the same timer reports false, as nothing is left to remove.
    EXPECT_FALSE(manager_->KillTimer(button_, 42));
    const int seen = Count("timer");
    // Another timer proves the loop ran long enough for the first to fire again.
    Control* cancel = manager_->FindControl("cancelBtn");
    manager_->SetTimer(cancel, 7, 20);
    ASSERT_TRUE(RunUntil([&] { return window_.notifications.back().sender == cancel; }));
    // The one extra timer notification is cancelBtn's own, so none came from the killed timer.
    EXPECT_EQ(Count("timer"), seen + 1);
}

TEST_F(NotificationTest, TimerKilledFromItsOwnNotificationStops) {
    struct Killer : public NotifyListener {
        PaintManager* manager;
        int ticks = 0;
        void Notify(Notification& n) override {
            if (n.type != "timer") return;
            ++ticks;
            // Kills the timer while its own notification is being delivered, so the manager must
            // cope with that re-entry.
            manager->KillTimer(n.sender, static_cast<unsigned>(n.wParam));
        }
    } killer;
    killer.manager = manager_;
    manager_->AddNotifier(&killer);
    manager_->SetTimer(button_, 1, 1);
    // The second, slower timer is killed the same way. The wait ends after two ticks, and the
    // check below shows that the first timer was no longer running.
    manager_->SetTimer(manager_->FindControl("cancelBtn"), 2, 30);
    ASSERT_TRUE(RunUntil([&] { return killer.ticks == 2; }));
    EXPECT_FALSE(manager_->HasTimer(button_, 1));
    // The listener lives on the stack, so it is removed before the test returns.
    manager_->RemoveNotifier(&killer);
}

TEST_F(NotificationTest, QueuedNotificationsWaitForTheLoop) {
    // The final true queues the notification, while false delivers it before SendNotify returns,
    // as the last step shows.
    manager_->SendNotify(button_, "install", 5, 6, true);
    manager_->SendNotify(button_, "checknet", 1, 0, true);
    EXPECT_EQ(Count("install"), 0);
    ASSERT_TRUE(RunUntil([&] { return Count("checknet") == 1; }));
    ASSERT_EQ(window_.notifications.size(), 2u);
    EXPECT_EQ(window_.notifications[0].type, "install");  // in the order sent
    EXPECT_EQ(window_.notifications[0].wParam, 5u);
    EXPECT_EQ(window_.notifications[0].lParam, 6);

    manager_->SendNotify(button_, "now", 0, 0, false);
    EXPECT_EQ(Count("now"), 1);
}

TEST_F(NotificationTest, DestroyedControlsLoseTheirTimersAndQueuedNotifications) {
    auto* row = dynamic_cast<Container*>(button_->GetParent());
    ASSERT_NE(row, nullptr);
    auto doomed = std::make_unique<Control>();
    // The row takes ownership of the control; raw is kept only to address it.
    Control* raw = row->Add(std::move(doomed));
    manager_->SetTimer(raw, 3, 1);
    manager_->SendNotify(raw, "late", 0, 0, true);
    // Forgetting the control discards its timer and its queued notification. The marker queued
    // afterwards shows the loop got past the point where late would have arrived.
    manager_->ForgetControl(raw);
    manager_->SendNotify(button_, "marker", 0, 0, true);
    ASSERT_TRUE(RunUntil([&] { return Count("marker") == 1; }));
    EXPECT_EQ(Count("late"), 0);
    EXPECT_FALSE(manager_->HasTimer(raw, 3));
}

TEST_F(NotificationTest, ModalRunEndsWithTheCloseCode) {
    struct Closer : public NotifyListener {
        TestWindow* window;
        void Notify(Notification& n) override {
            if (n.type == "timer") window->Close(7);
        }
    } closer;
    closer.window = &window_;
    manager_->AddNotifier(&closer);
    manager_->SetTimer(button_, 1, 5);
    // The first timer tick closes the window with 7, which ShowModal returns once its loop ends.
    EXPECT_EQ(window_.ShowModal(), 7);
    EXPECT_FALSE(window_.IsWindow());
}

TEST_F(NotificationTest, PumpingIsBoundedInTimeAndEndsWithTheWindow) {
    // A timer every millisecond would keep an unbounded pump busy for ever.
    manager_->SetTimer(button_, 1, 1);
    const gint64 start = g_get_monotonic_time();
    // true means the window is still open after pumping for the full 100 ms, even with a 1 ms
    // timer always due.
    EXPECT_TRUE(window_.PumpMessages(100));
    const gint64 tookMs = (g_get_monotonic_time() - start) / 1000;
    EXPECT_GE(tookMs, 100);
    EXPECT_GT(Count("timer"), 0);

    struct Closer : public NotifyListener {
        TestWindow* window;
        void Notify(Notification& n) override {
            if (n.type == "timer") window->Close(1);
        }
    } closer;
    closer.window = &window_;
    manager_->AddNotifier(&closer);
    // Closing from the first tick ends the pump early with false, long before 60 seconds.
    EXPECT_FALSE(window_.PumpMessages(60000));
    EXPECT_FALSE(window_.IsWindow());
}

TEST_F(NotificationTest, DialogCentresOnItsOwnerAndRunsModally) {
    TestWindow dialog("MessageBox2Wnd.xml");
    // The main window is passed as the dialog's owner.
    ASSERT_TRUE(dialog.Create(host_, &window_));
    dialog.CenterWindow();
    // Centred on the work area when the owner is not shown; on the owner when it is.
    window_.GetNative()->Move({100, 100});
    window_.ShowWindow();
    // The owner is now shown at 100,100 and has the same size, so centring on it puts the dialog
    // at the same position.
    dialog.CenterWindow();
    EXPECT_EQ(dialog.GetNative()->GetWindowRect().left, 100);  // both are 360 x 180
    EXPECT_EQ(dialog.GetNative()->GetWindowRect().top, 100);

    struct Closer : public NotifyListener {
        TestWindow* dialog;
        void Notify(Notification& n) override {
            if (n.type == "timer") dialog->Close(2);
        }
    } closer;
    closer.dialog = &dialog;
    dialog.GetPaintManager().AddNotifier(&closer);
    ASSERT_TRUE(
        dialog.GetPaintManager().SetTimer(dialog.GetPaintManager().FindControl("closebtn"), 1, 5));
    EXPECT_EQ(dialog.ShowModal(), 2);
    // Ending the modal dialog leaves its owner alive.
    EXPECT_TRUE(window_.IsWindow());
}

TEST_F(NotificationTest, CentredOnTheWorkAreaWithoutAnOwner) {
    window_.CenterWindow();
    const Rect rect = window_.GetNative()->GetWindowRect();
    // (1920 - 360) / 2 = 780 and (1040 - 180) / 2 = 430 place a 360 x 180 window at the centre of
    // a 1920 x 1040 work area.
    EXPECT_EQ(rect.left, (1920 - 360) / 2);
    EXPECT_EQ(rect.top, (1040 - 180) / 2);
}

TEST_F(NotificationTest, PostedCustomMessagesArriveOnTheLoop) {
    struct Window : public TestWindow {
        using TestWindow::TestWindow;
        std::vector<WindowMessage> custom;
        void HandleCustomMessage(const WindowMessage& m) override { custom.push_back(m); }
    } window("exitTipWnd.xml");
    ASSERT_TRUE(window.Create(host_));
    window.PostCustomMessage(1000, 3, 4);
    // Posting does not call the handler directly; it runs only once the loop runs.
    EXPECT_TRUE(window.custom.empty());
    ASSERT_TRUE(RunUntil([&] { return !window.custom.empty(); }));
    EXPECT_EQ(window.custom[0].customId, 1000u);
    EXPECT_EQ(window.custom[0].wParam, 3u);
    EXPECT_EQ(window.custom[0].lParam, 4);
}

TEST_F(NotificationTest, IconsComeFromPngResources) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    // Static so that the captureless lambda can reach it, because cairo's write callback is a
    // plain function pointer, which a capturing lambda cannot convert to.
    static std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(
        picture,
        [](void*, const unsigned char* data, unsigned int length) {
            png.insert(png.end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        nullptr);
    cairo_surface_destroy(picture);
    platform::RegisterResource("ICON", 145, png);
    static const unsigned char kNotPng[] = {1, 2, 3};
    platform::RegisterResource("ICON", 146, kNotPng);
    // Resource 145 holds a valid 16 x 16 PNG, 146 holds three bytes that are not a PNG, and 147
    // has nothing registered.
    EXPECT_TRUE(window_.SetIcon(145));
    EXPECT_FALSE(window_.SetIcon(146));
    EXPECT_FALSE(window_.SetIcon(147));
}

}  // namespace
}  // namespace skinui
