#include "skinui/gtk_first_frame.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace skinui {

namespace {

struct FirstFrame {
    std::string path;
    gulong hook = 0;
    GtkWidget* window = nullptr;  // the top-level window whose whole area was drawn
    GdkFrameClock* clock = nullptr;
    gulong afterPaint = 0;
};

FirstFrame* g_firstFrame = nullptr;

void Report(FirstFrame& state) {
    // The frame's drawing has been sent; the round trip makes sure the server
    // has carried it out, so the pixels are on the screen.
    gdk_display_sync(gtk_widget_get_display(state.window));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line =
        std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n";
    const int fd = ::open(state.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::write(fd, line.data(), line.size()) < 0) perror(state.path.c_str());
        ::close(fd);
    }
}

void OnAfterPaint(GdkFrameClock* clock, gpointer) {
    FirstFrame& state = *g_firstFrame;
    g_signal_handler_disconnect(clock, state.afterPaint);
    state.afterPaint = 0;
    Report(state);
}

// Sees every "draw" before the widget's own handlers: the first one of a
// top-level window whose clip covers the whole window marks the first
// complete frame, which ends with the frame clock's "after-paint".
gboolean OnDraw(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    FirstFrame& state = *g_firstFrame;
    if (count < 2 || state.window) return state.window == nullptr;
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    auto* cr = static_cast<cairo_t*>(g_value_get_boxed(&values[1]));
    if (!GTK_IS_WINDOW(widget) || !gtk_widget_is_toplevel(widget) || !cr) return TRUE;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    if (x1 > 0 || y1 > 0 || x2 < width || y2 < height) return TRUE;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (!clock) return TRUE;
    state.window = widget;
    state.clock = clock;
    state.afterPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), nullptr);
    return FALSE;  // the hook is done
}

}  // namespace

void ReportFirstFrameIfAsked() {
    const char* path = std::getenv("TARVO_FIRST_FRAME_FILE");
    if (!path || !*path || g_firstFrame) return;
    g_firstFrame = new FirstFrame{path};
    // Signals exist once their class does.
    gpointer windowClass = g_type_class_ref(GTK_TYPE_WINDOW);
    const guint draw = g_signal_lookup("draw", GTK_TYPE_WIDGET);
    g_firstFrame->hook = g_signal_add_emission_hook(draw, 0, OnDraw, nullptr, nullptr);
    g_type_class_unref(windowClass);
}

}  // namespace skinui
