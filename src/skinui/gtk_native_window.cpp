/*
 * Wraps one undecorated GTK window for a WindowBase. The constructor creates and realizes the
 * widget, connects the GTK signals it uses to static handlers with this object as data, and sends
 * kCreate. The setters and handlers turn GTK calls and events into the Windows-style messages the
 * window dispatches. They keep rect_, minimized_ and maximized_ so that kMove and kSize go out
 * only on a real change. widget_ becomes nullptr when the widget is destroyed, and every method
 * then does nothing. Because a dispatched message can destroy the window, methods check widget_
 * again after Send. Moving the window by drag is done here: BeginMoveDrag records an offset,
 * motion moves the window and the button release ends the drag.
 */
#include "skinui/gtk_native_window.h"

#include "skinui/gtk_skin_window.h"
#include "skinui/window_base.h"

// Xlib defines names such as None that clash with other headers; it comes last.
#include <gdk/gdkx.h>

namespace skinui {

namespace {

// Frames are synchronised with a compositing window manager that says when
// it has drawn them. Without one (no window manager, or one that does not),
// GDK asks the X server again at the end of every frame whether one has come,
// a round trip for each of an animation's frames; the window then does without.
void SyncFramesOnlyWithAWindowManager(GtkWidget* widget) {
    // The check needs a realized X11 window; other GDK backends are left as they are.
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    if (!gdk_x11_screen_supports_net_wm_hint(
            gdk_window_get_screen(window), gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN"))) {
        // Frame sync is turned off only when the screen's window manager does not announce
        // _NET_WM_FRAME_DRAWN.
        gdk_x11_window_set_frame_sync_enabled(window, FALSE);
    }
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(WindowBase& window, NativeWindow* owner) : window_(window) {
    widget_ = NewSkinGtkWindow(window);
    GtkWindow* gtkWindow = GTK_WINDOW(widget_);
    // The class name serves as the title until SetTitle replaces it.
    gtk_window_set_title(gtkWindow, window.GetWindowClassName().c_str());
    gtk_window_set_decorated(gtkWindow, FALSE);
    gtk_widget_set_app_paintable(widget_, TRUE);
    // The window is made transient only for an owner that is a GTK window still alive.
    if (auto* gtkOwner = dynamic_cast<GtkNativeWindow*>(owner); gtkOwner && gtkOwner->widget_) {
        gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(gtkOwner->widget_));
    }
    // GDK delivers only the events in the widget's mask; without these, the motion, button, key
    // and focus handlers below would not run.
    gtk_widget_add_events(widget_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                       GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                       GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK |
                                       GDK_FOCUS_CHANGE_MASK);
    // Every handler gets this object as data, so g_signal_handlers_disconnect_by_data removes all
    // of them at once.
    g_signal_connect(widget_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(widget_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(widget_, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(widget_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(OnDestroy), this);
    g_signal_connect(widget_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(widget_, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(widget_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(widget_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(widget_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(widget_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
    g_signal_connect(widget_, "map-event", G_CALLBACK(OnMap), this);
    // Realizing creates the GdkWindow that the frame-sync check needs. kCreate is sent afterwards,
    // so the window's handler sees a realized widget.
    gtk_widget_realize(widget_);
    SyncFramesOnlyWithAWindowManager(widget_);
    Send(Message::kCreate);
}

GtkNativeWindow::~GtkNativeWindow() {
    if (widget_) {
        // Disconnecting first stops OnDestroy from sending kDestroy while this object is being
        // destroyed.
        g_signal_handlers_disconnect_by_data(widget_, this);
        gtk_widget_destroy(widget_);
        widget_ = nullptr;
    }
}

void GtkNativeWindow::Send(Message type, uintptr_t wParam, intptr_t lParam) {
    window_.DispatchMessage({type, wParam, lParam, 0});
}

void GtkNativeWindow::Move(Point position) {
    if (!widget_) return;
    gtk_window_move(GTK_WINDOW(widget_), position.x, position.y);
    // The move is always passed to GTK, but kMove goes out only when the position differs from
    // rect_. Example: rect_ (10,10,110,60) moved to (20,30) becomes (20,30,120,80), keeping its
    // size.
    if (position.x == rect_.left && position.y == rect_.top) return;
    rect_ = rect_.Offset(position.x - rect_.left, position.y - rect_.top);
    Send(Message::kMove, 0, PackPoint(position));
}

void GtkNativeWindow::Resize(Size size) {
    if (!widget_) return;
    // Setting the default size as well makes the size apply when the window is first shown.
    gtk_window_set_default_size(GTK_WINDOW(widget_), size.cx, size.cy);
    gtk_window_resize(GTK_WINDOW(widget_), size.cx, size.cy);
    // As with Move, the size is always passed to GTK but kSize goes out only on a change. left and
    // top stay put.
    if (size.cx == rect_.Width() && size.cy == rect_.Height()) return;
    rect_.right = rect_.left + size.cx;
    rect_.bottom = rect_.top + size.cy;
    Send(Message::kSize, kSizeRestored, PackSize(size));
}

void GtkNativeWindow::Show(bool activate) {
    // Showing a window that is already visible sends nothing.
    if (!widget_ || gtk_widget_get_visible(widget_)) return;
    Send(Message::kShowWindow, 1);
    // The kShowWindow handler may have destroyed the window.
    if (!widget_) return;
    gtk_window_set_focus_on_map(GTK_WINDOW(widget_), activate);
    // OnMap reads this flag to give the keyboard to the window once it is mapped.
    focusOnMap_ = activate;
    gtk_widget_show(widget_);
    // Without a window manager nothing else puts the window where we asked.
    gtk_window_move(GTK_WINDOW(widget_), rect_.left, rect_.top);
    // Presenting asks the window manager to raise and activate the window; without one, OnMap's
    // focus does the work.
    if (activate) gtk_window_present(GTK_WINDOW(widget_));
}

void GtkNativeWindow::BringToFront() {
    // A hidden or destroyed window is not raised.
    if (!widget_ || !gtk_widget_get_visible(widget_)) return;
    if (GdkWindow* window = gtk_widget_get_window(widget_)) gdk_window_raise(window);
    gtk_window_present(GTK_WINDOW(widget_));
}

void GtkNativeWindow::Hide() {
    if (!widget_ || !gtk_widget_get_visible(widget_)) return;
    // kShowWindow 0 goes out before hiding, and its handler may destroy the window, hence the
    // check that follows.
    Send(Message::kShowWindow, 0);
    if (widget_) gtk_widget_hide(widget_);
}

bool GtkNativeWindow::IsVisible() const {
    return widget_ && gtk_widget_get_visible(widget_);
}

void GtkNativeWindow::Minimize() {
    if (widget_) gtk_window_iconify(GTK_WINDOW(widget_));
}

void GtkNativeWindow::Maximize() {
    if (widget_) gtk_window_maximize(GTK_WINDOW(widget_));
}

void GtkNativeWindow::Restore() {
    if (!widget_) return;
    // Both are undone, so a restored window is neither iconified nor maximized.
    gtk_window_deiconify(GTK_WINDOW(widget_));
    gtk_window_unmaximize(GTK_WINDOW(widget_));
}

void GtkNativeWindow::Invalidate(const Rect& rect) {
    if (widget_)
        gtk_widget_queue_draw_area(widget_, rect.left, rect.top, rect.Width(), rect.Height());
}

void GtkNativeWindow::SetShape(const WindowShape& shape) {
    if (!widget_) return;
    // A corner under 2 pixels in either direction clears the shape, leaving the window
    // rectangular.
    if (shape.corner.cx < 2 || shape.corner.cy < 2) {
        gtk_widget_shape_combine_region(widget_, nullptr);
        return;
    }
    cairo_region_t* region = cairo_region_create();
    const auto spans = shape.RowSpans();
    // One rectangle 1 pixel high is added per row with a non-empty span; empty rows are left out
    // of the shape. Example: row 0 spanning 3..97 adds (3,0,94,1).
    for (size_t y = 0; y < spans.size(); ++y) {
        if (spans[y].start >= spans[y].end) continue;
        const cairo_rectangle_int_t row{spans[y].start, static_cast<int>(y),
                                        spans[y].end - spans[y].start, 1};
        cairo_region_union_rectangle(region, &row);
    }
    gtk_widget_shape_combine_region(widget_, region);
    cairo_region_destroy(region);
}

// Uses the monitor showing the window, else the primary one, else the first one. With no monitor
// at all, a fixed 1024x768 area is returned.
Rect GtkNativeWindow::GetWorkArea() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (widget_ && gtk_widget_get_window(widget_)) {
        monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget_));
    }
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {0, 0, 1024, 768};
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // GDK gives x, y, width and height; Rect takes left, top, right and bottom.
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

void GtkNativeWindow::SetSensitive(bool sensitive) {
    if (!widget_) return;
    gtk_widget_set_sensitive(widget_, sensitive);
    // The owner of a modal dialog that ended takes the keyboard back.
    GdkWindow* window = gtk_widget_get_window(widget_);
    // Only a window that is viewable can take the focus.
    if (sensitive && window && gdk_window_is_viewable(window)) {
        gdk_window_focus(window, GDK_CURRENT_TIME);
    }
}

void GtkNativeWindow::BeginMoveDrag(Point screenPoint) {
    dragging_ = true;
    // The offset between the pointer and the window's top-left corner. Example: pointer at
    // (150,120), window at (100,100), offset (50,20); OnMotion then places the window at the
    // pointer minus that offset.
    dragOffset_ = {screenPoint.x - rect_.left, screenPoint.y - rect_.top};
}

void GtkNativeWindow::Destroy() {
    if (!widget_) return;
    // Hiding first sends kShowWindow 0; the handler may destroy the window, hence the second
    // check.
    if (gtk_widget_get_visible(widget_)) Hide();
    if (widget_) gtk_widget_destroy(widget_);  // "destroy" reports the rest
}

void GtkNativeWindow::SetTitle(const std::string& title) {
    if (widget_) gtk_window_set_title(GTK_WINDOW(widget_), title.c_str());
}

// With no widget the scale is 1.
int GtkNativeWindow::GetScale() const {
    return widget_ ? gtk_widget_get_scale_factor(widget_) : 1;
}

void GtkNativeWindow::SetIcon(cairo_surface_t* picture) {
    if (!widget_ || !picture) return;
    GdkPixbuf* icon =
        gdk_pixbuf_get_from_surface(picture, 0, 0, cairo_image_surface_get_width(picture),
                                    cairo_image_surface_get_height(picture));
    if (!icon) return;
    // GTK keeps its own reference to the icon, so this one is released.
    gtk_window_set_icon(GTK_WINDOW(widget_), icon);
    g_object_unref(icon);
}

gboolean GtkNativeWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // kPaint goes out before the paint manager draws.
    self->Send(Message::kPaint);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The clip is widened to whole pixels: the right and bottom edges are rounded up (99.2 becomes
    // 100), the left and top are truncated.
    self->window_.GetPaintManager().Paint(
        cr, {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 + 0.999),
             static_cast<int>(y2 + 0.999)});
    // TRUE stops other draw handlers from painting over this one.
    return TRUE;
}

gboolean GtkNativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // A configure event carries both position and size; each is compared with rect_ separately.
    const Rect now{event->x, event->y, event->x + event->width, event->y + event->height};
    const Rect was = self->rect_;
    self->rect_ = now;
    if (now.left != was.left || now.top != was.top) {
        self->Send(Message::kMove, 0, PackPoint({now.left, now.top}));
    }
    if (now.Width() != was.Width() || now.Height() != was.Height()) {
        // The size kind follows the last window-state event.
        const uintptr_t kind = self->maximized_ ? kSizeMaximized : kSizeRestored;
        self->Send(Message::kSize, kind, PackSize({now.Width(), now.Height()}));
    }
    // FALSE lets GTK go on handling the configure event.
    return FALSE;
}

gboolean GtkNativeWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    const bool minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    const bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    // Only the iconified and maximized bits are tracked; other state changes send nothing.
    if (minimized == self->minimized_ && maximized == self->maximized_) return FALSE;
    self->minimized_ = minimized;
    self->maximized_ = maximized;
    const Size size{self->rect_.Width(), self->rect_.Height()};
    if (minimized) {
        // A minimized window reports no size.
        self->Send(Message::kSize, kSizeMinimized, 0);
    } else {
        self->Send(Message::kSize, maximized ? kSizeMaximized : kSizeRestored, PackSize(size));
    }
    return FALSE;
}

gboolean GtkNativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkNativeWindow*>(data)->Send(Message::kClose);
    return TRUE;  // the window decides; closing destroys it
}

void GtkNativeWindow::OnDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // A second destroy is ignored. The handlers are disconnected and widget_ cleared before
    // kDestroy and kNcDestroy go out, in that order, so every method is already a no-op while the
    // window handles them.
    if (!self->widget_) return;
    g_signal_handlers_disconnect_by_data(self->widget_, self);
    self->widget_ = nullptr;
    self->Send(Message::kDestroy);
    self->Send(Message::kNcDestroy);
}

gboolean GtkNativeWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // During a drag, motion moves the window, using screen coordinates, instead of sending a mouse
    // move.
    if (self->dragging_) {
        self->Move({static_cast<int>(event->x_root) - self->dragOffset_.x,
                    static_cast<int>(event->y_root) - self->dragOffset_.y});
        return TRUE;
    }
    self->Send(Message::kMouseMove, 0,
               PackPoint({static_cast<int>(event->x), static_cast<int>(event->y)}));
    return TRUE;
}

gboolean GtkNativeWindow::OnLeave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // Leaving the window during a drag is not reported, since the pointer can get ahead of the
    // window.
    if (!self->dragging_) self->Send(Message::kMouseLeave);
    return FALSE;
}

gboolean GtkNativeWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // Only the left button counts. The double and triple press events are dropped because GTK has
    // already sent a plain press for each click.
    if (event->button != 1 || event->type == GDK_2BUTTON_PRESS ||
        event->type == GDK_3BUTTON_PRESS) {
        return FALSE;
    }
    const intptr_t point = PackPoint({static_cast<int>(event->x), static_cast<int>(event->y)});
    if (event->type == GDK_BUTTON_PRESS) {
        self->Send(Message::kButtonDown, 0, point);
    } else if (self->dragging_) {
        self->dragging_ = false;
        self->Send(Message::kExitSizeMove);
    } else {
        self->Send(Message::kButtonUp, 0, point);
    }
    return TRUE;
}

gboolean GtkNativeWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // Tab with Shift is sent as ISO_Left_Tab, so the receiver sees one keyval for moving
    // backwards.
    const unsigned key = event->keyval == GDK_KEY_Tab && (event->state & GDK_SHIFT_MASK)
                             ? GDK_KEY_ISO_Left_Tab
                             : event->keyval;
    self->Send(Message::kKeyDown, key);
    // kChar uses the unconverted keyval and is sent only for printable characters: at least 0x20
    // and not DEL. Keys without a Unicode character give 0 and are skipped. widget_ is checked
    // because kKeyDown may have destroyed the window.
    const gunichar character = gdk_keyval_to_unicode(event->keyval);
    if (self->widget_ && character >= 0x20 && character != 0x7F) {
        self->Send(Message::kChar, character);
    }
    // TRUE keeps GTK from handling the key itself.
    return TRUE;
}

void GtkNativeWindow::OnScaleChanged(GtkWidget*, GParamSpec*, gpointer data) {
    // Moved to a screen of another density: the images for it, all drawn again.
    auto* self = static_cast<GtkNativeWindow*>(data);
    self->window_.GetPaintManager().SetScale(self->GetScale());
}

gboolean GtkNativeWindow::OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkNativeWindow*>(data);
    // Only a mapped window can take the keyboard (without a window manager,
    // presenting it before does not).
    GdkWindow* window = self->widget_ ? gtk_widget_get_window(self->widget_) : nullptr;
    if (self->focusOnMap_ && window) gdk_window_focus(window, GDK_CURRENT_TIME);
    // Cleared, so only the first map after Show takes the keyboard.
    self->focusOnMap_ = false;
    return FALSE;
}

gboolean GtkNativeWindow::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    // Each focus-in sends kActivate with 1.
    static_cast<GtkNativeWindow*>(data)->Send(Message::kActivate, 1);
    return FALSE;
}

}  // namespace skinui
