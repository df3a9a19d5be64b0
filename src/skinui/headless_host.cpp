/*
 * Implements the headless host. HeadlessWindow keeps its rectangle and flags in memory, and for
 * each state change it synchronously dispatches the message a real window would send into
 * WindowBase::DispatchMessage. HeadlessPopup only records its rect, visibility and a reference to
 * the last pixels, which tests read through PopupPixels. Render sends a paint message and paints
 * the paint manager into a new image of client size times scale; RenderToPng writes that image and
 * frees it.
 */
#include "skinui/headless_host.h"

#include <cstdio>

#include "skinui/window_base.h"

namespace skinui {

namespace {

class HeadlessWindow : public NativeWindow {
  public:
    HeadlessWindow(WindowBase& window, int scale) : window_(window), scale_(scale) {}

    Rect GetWindowRect() const override { return rect_; }
    void Move(Point position) override {
        // Moves by the difference and keeps the size: {10,20,110,80} moved to (50,50) is offset by
        // 40,30 to {50,50,150,110}.
        rect_ = rect_.Offset(position.x - rect_.left, position.y - rect_.top);
        Send(Message::kMove, 0, PackPoint(position));
    }
    void Resize(Size size) override {
        // Keeps the top-left corner and reports the new size as restored.
        rect_.right = rect_.left + size.cx;
        rect_.bottom = rect_.top + size.cy;
        Send(Message::kSize, kSizeRestored, PackSize(size));
    }
    void Show(bool activate) override {
        // A second Show sends nothing, and a destroyed window ignores it.
        if (visible_ || destroyed_) return;
        visible_ = true;
        Send(Message::kShowWindow, 1, 0);
        // Activation is reported after the show message.
        if (activate) Send(Message::kActivate, 1, 0);
    }
    void Hide() override {
        if (!visible_ || destroyed_) return;
        visible_ = false;
        Send(Message::kShowWindow, 0, 0);
    }
    void BringToFront() override {
        if (visible_ && !destroyed_) Send(Message::kActivate, 1, 0);
    }
    bool IsVisible() const override { return visible_; }
    void Minimize() override {
        minimized_ = true;
        // The rect is left as it was; the message carries no size.
        Send(Message::kSize, kSizeMinimized, 0);
    }
    void Maximize() override {
        maximized_ = true;
        minimized_ = false;
        // Saves the current rect so Restore can put it back after the work area replaces it.
        restored_ = rect_;
        rect_ = HeadlessHost::WorkArea();
        Send(Message::kSize, kSizeMaximized, PackSize({rect_.Width(), rect_.Height()}));
    }
    void Restore() override {
        // Restoring from a minimized state only clears the flags; the rect is unchanged.
        if (maximized_) rect_ = restored_;
        maximized_ = minimized_ = false;
        Send(Message::kSize, kSizeRestored, PackSize({rect_.Width(), rect_.Height()}));
    }
    bool IsMinimized() const override { return minimized_; }
    bool IsMaximized() const override { return maximized_; }
    void Invalidate(const Rect&) override {}
    void SetShape(const WindowShape&) override {}
    Rect GetWorkArea() const override { return HeadlessHost::WorkArea(); }
    void SetSensitive(bool sensitive) override { sensitive_ = sensitive; }
    void BeginMoveDrag(Point) override {}
    void Destroy() override {
        if (destroyed_) return;
        // Hides first, so the window sees kShowWindow 0 before kDestroy; a repeated Destroy
        // returns above and sends nothing.
        if (visible_) Hide();
        destroyed_ = true;
        Send(Message::kDestroy, 0, 0);
        Send(Message::kNcDestroy, 0, 0);
    }
    bool IsDestroyed() const override { return destroyed_; }
    void SetIcon(cairo_surface_t*) override {}
    int GetScale() const override { return scale_; }

  private:
    void Send(Message type, uintptr_t wParam, intptr_t lParam) {
        // The fourth field of the message is always zero here.
        window_.DispatchMessage({type, wParam, lParam, 0});
    }

    WindowBase& window_;
    int scale_;
    Rect rect_;
    Rect restored_;
    bool visible_ = false;
    bool minimized_ = false;
    bool maximized_ = false;
    bool sensitive_ = true;
    bool destroyed_ = false;
};

class HeadlessPopup : public LayeredPopup {
  public:
    ~HeadlessPopup() override {
        if (pixels_) cairo_surface_destroy(pixels_);
    }
    void Update(const Rect& rect, cairo_surface_t* pixels) override {
        rect_ = rect;
        if (pixels_) cairo_surface_destroy(pixels_);
        // Takes its own reference, so the caller may release its surface after Update.
        pixels_ = cairo_surface_reference(pixels);
    }
    void Move(Point position) override {
        rect_ = rect_.Offset(position.x - rect_.left, position.y - rect_.top);
    }
    // After Destroy, exists_ is false, so Show leaves the popup hidden.
    void Show() override { visible_ = exists_; }
    void Hide() override { visible_ = false; }
    bool IsVisible() const override { return visible_; }
    Rect GetRect() const override { return rect_; }
    bool Exists() const override { return exists_; }
    cairo_surface_t* Pixels() const { return pixels_; }
    // The pixels are kept until the destructor, so PopupPixels still answers after Destroy.
    void Destroy() override { exists_ = visible_ = false; }

  private:
    Rect rect_;
    cairo_surface_t* pixels_ = nullptr;
    bool visible_ = false;
    bool exists_ = true;
};

}  // namespace

std::unique_ptr<NativeWindow> HeadlessHost::CreateNativeWindow(WindowBase& window, NativeWindow*) {
    // The owner is ignored; every window gets the host's scale.
    return std::make_unique<HeadlessWindow>(window, scale_);
}

std::unique_ptr<LayeredPopup> HeadlessHost::CreateLayeredPopup(NativeWindow&) {
    return std::make_unique<HeadlessPopup>();
}

void HeadlessHost::ShowErrorBox(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // Stored as "caption: text" so tests can check which boxes were shown.
    errorBoxes_.push_back(caption + ": " + text);
}

cairo_surface_t* HeadlessHost::PopupPixels(LayeredPopup& popup) {
    // Gives nullptr for popups that did not come from this host.
    auto* headless = dynamic_cast<HeadlessPopup*>(&popup);
    return headless ? headless->Pixels() : nullptr;
}

cairo_surface_t* HeadlessHost::Render(WindowBase& window) {
    // What a system would send before painting.
    window.DispatchMessage({Message::kPaint, 0, 0, 0});
    PaintManager& manager = window.GetPaintManager();
    const Size size = manager.GetClientSize();
    const int scale = manager.GetScale();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx * scale, size.cy * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    manager.Paint(cr, {0, 0, size.cx, size.cy});
    cairo_destroy(cr);
    // Flushed so the caller can read the pixel data directly; the caller owns the surface and must
    // destroy it.
    cairo_surface_flush(surface);
    return surface;
}

bool HeadlessHost::RenderToPng(WindowBase& window, const std::string& path) {
    cairo_surface_t* surface = Render(window);
    // False on any write error; the surface is freed either way.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace skinui
