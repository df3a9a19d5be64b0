// The real window on a private X server whose screen has double density
// (GDK_SCALE=2): twice the device pixels, drawn at that resolution.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

// Xlib defines names such as None that clash with other headers; it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <filesystem>
#include <functional>

#include "../skinui/pixel_detail.h"
#include "skinui/gtk_host.h"
#include "skinui/headless_host.h"
#include "skinui/image_cache.h"
#include "skinui/skin_archive.h"
#include "ui/skin_frame.h"
#include "xvfb_display.h"

namespace {

using skinui::Rect;
using skinui::testing::Pixels;

class GtkScaledWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display_.Start(2560, 1600, error)) << error;
        setenv("GDK_SCALE", "2", 1);
        setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
        ASSERT_TRUE(skinui::GtkHost::Open(nullptr, nullptr));
        x_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    }

    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const guint tick = g_timeout_add(
            5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const gint64 end = g_get_monotonic_time() + limitMs * 1000;
        while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
        g_source_remove(tick);
        return done();
    }

    // The X window's rectangle on the screen, in device pixels.
    Rect DeviceRect(GtkWidget* widget) {
        GdkWindow* window = gtk_widget_get_window(widget);
        if (!window || !gdk_window_is_viewable(window)) return {};
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x_, GDK_WINDOW_XID(window), &attributes)) return {};
        int left = 0, top = 0;
        ::Window child = 0;
        XTranslateCoordinates(x_, GDK_WINDOW_XID(window), DefaultRootWindow(x_), 0, 0, &left, &top,
                              &child);
        return {left, top, left + attributes.width, top + attributes.height};
    }

    void Open(CSkinFrame& frame, skinui::Host& host) {
        ASSERT_TRUE(frame.Create(host));
        frame.CenterWindow();
        frame.ShowWindow();
        ASSERT_TRUE(PumpUntil([&] {
            return DeviceRect(skinui::GtkHost::WidgetOf(frame.GetNative())).Width() == 1200;
        }));
    }

    testsupport::XvfbDisplay display_;
    Display* x_ = nullptr;
    skinui::GtkHost host_;
    CSkinFrame main_{SkinDescriptor::ForSkinFile("MainWnd.xml")};
};

TEST_F(GtkScaledWindowTest, WindowIsTwiceAsLargeInDevicePixelsAndDrawnAtThatResolution) {
    // A light desktop, so that nothing of the window is mistaken for it.
    XSetWindowBackground(x_, DefaultRootWindow(x_), 0xD8DCE4);
    XClearWindow(x_, DefaultRootWindow(x_));
    Open(main_, host_);
    // Layout and window positions stay in layout pixels: centred on 1280 x 800.
    EXPECT_EQ(main_.GetNative()->GetWindowRect(), (Rect{340, 200, 940, 600}));
    EXPECT_EQ(main_.GetPaintManager().GetClientSize(), (skinui::Size{600, 400}));
    EXPECT_EQ(main_.GetPaintManager().GetScale(), 2);
    const Rect device = DeviceRect(skinui::GtkHost::WidgetOf(main_.GetNative()));
    EXPECT_EQ(device, (Rect{680, 400, 1880, 1200}));
    // Let the window draw itself, then take the screen.
    PumpUntil([] { return false; }, 300);
    XImage* shot = XGetImage(x_, DefaultRootWindow(x_), device.left, device.top, 1200, 800,
                             AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    const Pixels screen = [shot](int px, int py) {
        return static_cast<uint32_t>(XGetPixel(shot, px, py)) & 0xFFFFFFu;
    };
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 800);
    for (int py = 0; py < 800; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) +
                                                py * cairo_image_surface_get_stride(picture));
        for (int px = 0; px < 1200; ++px) row[px] = screen(px, py);
    }
    cairo_surface_mark_dirty(picture);
    const auto out = std::filesystem::path(VANTYX_BINARY_DIR) / "skin-renders";
    std::filesystem::create_directories(out);
    cairo_surface_write_to_png(picture, (out / "xvfb-mainWnd@2x.png").c_str());
    cairo_surface_destroy(picture);

    // The screen shows what the headless host draws at scale 2.
    cairo_surface_t* render = skinui::HeadlessHost::Render(main_);
    ASSERT_EQ(cairo_image_surface_get_width(render), 1200);
    const Pixels rendered = skinui::testing::SurfacePixels(render);
    int differ = 0;
    for (int py = 0; py < 800; ++py) {
        for (int px = 0; px < 1200; ++px) {
            if (skinui::testing::ChannelDistance(screen(px, py), rendered(px, py)) > 8) ++differ;
        }
    }
    EXPECT_LT(differ, 1200 * 800 / 1000) << differ << " pixels differ";

    // Text has detail in every device pixel and edges one device pixel wide.
    const Rect text = main_.GetPaintManager().FindControl("treatyBtn")->GetPos();
    const Rect textPixels{2 * text.left, 2 * text.top, 2 * text.right, 2 * text.bottom};
    EXPECT_GT(skinui::testing::DetailedBlocks(screen, textPixels), 100);
    EXPECT_GT(skinui::testing::SteepEdges(screen, textPixels), 200);

    // The install button is the dense picture, pixel for pixel where it is opaque.
    const Rect button = main_.GetPaintManager().FindControl("defaultInstallBtn")->GetPos();
    const auto* bytes = skinui::SkinArchive::Shared(skinui::SkinArchive::kDenseResourceType, 147)
                            ->Find("res/mainWnd/installBtn1@2x.png");
    ASSERT_NE(bytes, nullptr);
    cairo_surface_t* dense = skinui::ImageCache::DecodePng(bytes->data(), bytes->size());
    ASSERT_NE(dense, nullptr);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(dense));
    const int stride = cairo_image_surface_get_stride(dense) / 4;
    int opaque = 0, wrong = 0;
    for (int py = 0; py < cairo_image_surface_get_height(dense); ++py) {
        for (int px = 0; px < cairo_image_surface_get_width(dense); ++px) {
            const uint32_t want = data[py * stride + px];
            if (want >> 24 != 0xFF) continue;
            ++opaque;
            if (screen(2 * button.left + px, 2 * button.top + py) != (want & 0xFFFFFF)) ++wrong;
        }
    }
    EXPECT_GT(opaque, 4 * button.Width() * button.Height() / 2);
    EXPECT_EQ(wrong, 0);
    cairo_surface_destroy(dense);
    cairo_surface_destroy(render);
    XDestroyImage(shot);
}

// Popups forced on the bare server, to see the shadow's size on the screen.
TEST_F(GtkScaledWindowTest, ShadowPopupHasTwiceTheDevicePixels) {
    skinui::GtkHost forced{skinui::GtkHost::Popups::kAlways};
    ASSERT_TRUE(CWindowShadow::Initialize(forced));
    Open(main_, host_);
    GtkWidget* shadow = skinui::GtkHost::WidgetOf(main_.GetShadow().GetPopup());
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        return DeviceRect(shadow) == Rect{670, 390, 1894, 1214};
    })) << DeviceRect(shadow).left
        << "," << DeviceRect(shadow).top << " " << DeviceRect(shadow).Width() << "x"
        << DeviceRect(shadow).Height();
    EXPECT_EQ(main_.GetShadow().GetPopup()->GetRect(), (Rect{335, 195, 947, 607}));
}

}  // namespace
