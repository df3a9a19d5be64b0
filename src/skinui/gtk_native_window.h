/*
 * Declares the GTK implementation of NativeWindow. Its static GTK handlers get the object back
 * through their self argument and hand events on through Send, which turns them into messages for
 * the skinned window. Window state is kept in fields: rect_, the minimized and maximized flags,
 * and the drag state. Destruction is recorded by setting widget_ to nullptr.
 */
#pragma once

#include <gtk/gtk.h>

#include "skinui/host.h"
#include "skinui/window_message.h"

namespace skinui {

// An undecorated GTK window that shows a skinned window: paints it through
// its paint manager and turns GTK's events into the window's messages. The
// caption drag is done here by moving the window with the pointer, so it
// works with any window manager or none.
class GtkNativeWindow : public NativeWindow {
  public:
    GtkNativeWindow(WindowBase& window, NativeWindow* owner);
    ~GtkNativeWindow() override;

    // Answered from the cached rect_, not by asking GTK, so it is only as current as the last
    // update of rect_.
    Rect GetWindowRect() const override { return rect_; }
    void Move(Point position) override;
    void Resize(Size size) override;
    void Show(bool activate) override;
    void Hide() override;
    void BringToFront() override;
    bool IsVisible() const override;
    void Minimize() override;
    void Maximize() override;
    void Restore() override;
    // Read from cached flags, so the answer matches the last time minimized_ was set, not a fresh
    // query to the window manager.
    bool IsMinimized() const override { return minimized_; }
    bool IsMaximized() const override { return maximized_; }
    void Invalidate(const Rect& rect) override;
    void SetShape(const WindowShape& shape) override;
    Rect GetWorkArea() const override;
    void SetSensitive(bool sensitive) override;
    void BeginMoveDrag(Point screenPoint) override;
    void Destroy() override;
    // The only record of destruction is a null widget_, so whatever tears the widget down has to
    // clear widget_ for this to report true.
    bool IsDestroyed() const override { return widget_ == nullptr; }
    void SetIcon(cairo_surface_t* picture) override;
    void SetTitle(const std::string& title) override;
    int GetScale() const override;

    GtkWidget* Widget() const { return widget_; }

  private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static void OnDestroy(GtkWidget*, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static void OnScaleChanged(GtkWidget*, GParamSpec*, gpointer self);
    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self);
    // Builds a message for the skinned window; wParam and lParam default to zero for events that
    // carry no data.
    void Send(Message type, uintptr_t wParam = 0, intptr_t lParam = 0);

    WindowBase& window_;
    GtkWidget* widget_;
    Rect rect_;
    bool minimized_ = false;
    bool maximized_ = false;
    bool dragging_ = false;
    // Remembers that focus was asked for before the window was mapped.
    bool focusOnMap_ = false;
    // Pointer position relative to the window's origin while dragging_ is set.
    Point dragOffset_;
};

}  // namespace skinui
