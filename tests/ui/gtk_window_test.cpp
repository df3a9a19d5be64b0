// The real window on a private X server.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

// Xlib defines names such as None that clash with other headers; it comes last.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "skinui/gtk_host.h"
#include "skinui/headless_host.h"
#include "skinui/image_painter.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "ui/skin_frame.h"
#include "xvfb_display.h"

namespace {

using skinui::Rect;

// The main window, counting the keys that reach its handler.
class CountingFrame : public CSkinFrame {
  public:
    // Loads the same layout as the installer's main window, so the counting changes nothing but
    // the tally.
    CountingFrame() : CSkinFrame(SkinDescriptor::ForSkinFile("MainWnd.xml")) {}
    // Counts each key-down before passing it on, whether or not the frame then acts on it, so the
    // tally shows which keys got past GTK and the host to the frame.
    bool HandleMessage(const skinui::WindowMessage& message) override {
        if (message.type == skinui::Message::kKeyDown) ++keys;
        return CSkinFrame::HandleMessage(message);
    }
    // Read by RealKeysAndClicks; it only ever grows.
    int keys = 0;
};

// Each test gets its own 1280 x 800 X server, a GTK host on it and, when the server allows,
// shadows; the centred positions the tests expect come from that screen size.
class GtkWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display_.Start(1280, 800, error)) << error;
        // Simulated presses and keys arrive as core X events, which GDK reads only then.
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
        ASSERT_TRUE(skinui::GtkHost::Open(nullptr, nullptr));
        // Recorded rather than asserted, because on a bare server without a compositor this is
        // expected to fail, and NoShadowWithoutACompositor checks exactly that.
        shadowsReady_ = CWindowShadow::Initialize(host_);
    }

    // Runs the loop until `done` holds or a few seconds pass.
    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const guint tick = g_timeout_add(
            5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const gint64 end = g_get_monotonic_time() + limitMs * 1000;
        while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
        g_source_remove(tick);
        return done();
    }
    static void Pump(int ms) {
        // The condition never holds, so this simply runs the loop for `ms`.
        PumpUntil([] { return false; }, ms);
    }
    // Returns an empty rectangle until the window is realized and viewable, so comparisons with an
    // expected rectangle keep failing, and the pumping loops keep waiting, until it is mapped.
    static Rect ScreenRect(GtkWidget* widget) {
        GdkWindow* window = gtk_widget_get_window(widget);
        if (!window || !gdk_window_is_viewable(window)) return {};
        int x = 0, y = 0;
        gdk_window_get_origin(window, &x, &y);
        return {x, y, x + gdk_window_get_width(window), y + gdk_window_get_height(window)};
    }
    GtkWidget* Widget(CSkinFrame& frame) { return skinui::GtkHost::WidgetOf(frame.GetNative()); }
    GtkWidget* ShadowWidget(CSkinFrame& frame) {
        return skinui::GtkHost::WidgetOf(frame.GetShadow().GetPopup());
    }
    // Waits for the mapped width of 600 layout pixels, so the tests start only once the window is
    // really on the screen.
    void OpenMain() {
        ASSERT_TRUE(main_.Create(host_));
        main_.CenterWindow();
        main_.ShowWindow();
        ASSERT_TRUE(PumpUntil([&] { return ScreenRect(Widget(main_)).Width() == 600; }));
    }

    // Members are destroyed in reverse order, so the frame goes before the host and the X server
    // goes last.
    testsupport::XvfbDisplay display_;
    skinui::GtkHost host_;
    CountingFrame main_;
    bool shadowsReady_ = false;
};

TEST_F(GtkWindowTest, MainWindowOpensCentredAtItsLayoutSize) {
    OpenMain();
    // Centred on 1280 x 800: (1280 − 600) / 2 = 340 and (800 − 400) / 2 = 200, for a 600 x 400
    // window.
    EXPECT_EQ(ScreenRect(Widget(main_)), (Rect{340, 200, 940, 600}));
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(Widget(main_))));
    EXPECT_EQ(main_.GetNative()->GetWindowRect(), (Rect{340, 200, 940, 600}));
}

TEST_F(GtkWindowTest, NoShadowWithoutACompositor) {
    // A bare X server composites nothing; the shadow would be a black frame.
    ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default()));
    EXPECT_FALSE(shadowsReady_);
    OpenMain();
    // Passes if there is no shadow at all, or a shadow with no popup window.
    EXPECT_FALSE(main_.HasShadow() && main_.GetShadow().GetPopup());
    EXPECT_TRUE(main_.IsWindow());
}

// Popups forced on the bare server, to watch them follow their parent.
class GtkShadowTest : public GtkWindowTest {
  protected:
    // Does not call the base SetUp, which would start a second server; it repeats those steps but
    // sets shadows up through the host that always makes popups, and requires success.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display_.Start(1280, 800, error)) << error;
        setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        ASSERT_TRUE(skinui::GtkHost::Open(nullptr, nullptr));
        ASSERT_TRUE(CWindowShadow::Initialize(forced_));
    }
    // Declared in the derived class, so it is built after the base's members and is ready once
    // SetUp runs.
    skinui::GtkHost forced_{skinui::GtkHost::Popups::kAlways};
};

TEST_F(GtkShadowTest, ShadowIsATranslucentPopupThatTakesNoFocusAndFollows) {
    OpenMain();
    GtkWidget* shadow = ShadowWidget(main_);
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        // The shadow reaches 5 pixels beyond the window on the left and top and 7 on the right and
        // bottom: 340 − 5 = 335 and 940 + 7 = 947, which makes it 612 x 412.
        return ScreenRect(shadow) == Rect{335, 195, 947, 607};
    })) << ScreenRect(shadow).left
        << "," << ScreenRect(shadow).top;
    GtkWindowType type;
    g_object_get(shadow, "type", &type, nullptr);
    EXPECT_EQ(type, GTK_WINDOW_POPUP);
    EXPECT_FALSE(gtk_window_get_accept_focus(GTK_WINDOW(shadow)));
    // A 32-bit visual has an alpha channel, which is what lets the popup be translucent.
    EXPECT_EQ(gdk_visual_get_depth(gtk_widget_get_visual(shadow)), 32);
    EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(shadow)));

    // Moved by the system (not through the framework), the shadow follows.
    gtk_window_move(GTK_WINDOW(Widget(main_)), 100, 80);
    ASSERT_TRUE(PumpUntil([&] {
        // The same offsets from the new place: 100 − 5 = 95, 80 − 5 = 75, 100 + 600 + 7 = 707, 80
        // + 400 + 7 = 487.
        return ScreenRect(shadow) == Rect{95, 75, 707, 487};
    })) << ScreenRect(shadow).left
        << "," << ScreenRect(shadow).top;

    // Hidden with its parent, back with it.
    main_.ShowWindow(false);
    // Checked without pumping the loop, so the shadow must hide and show within ShowWindow itself.
    EXPECT_FALSE(gtk_widget_get_visible(shadow));
    main_.ShowWindow(true);
    EXPECT_TRUE(gtk_widget_get_visible(shadow));
}

TEST_F(GtkWindowTest, ScreenShowsWhatTheHeadlessRenderShows) {
    // A light desktop, so that the shadow shows in the picture.
    Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSetWindowBackground(x, DefaultRootWindow(x), 0xD8DCE4);
    XClearWindow(x, DefaultRootWindow(x));
    OpenMain();
    Pump(300);
    GdkWindow* root = gdk_get_default_root_window();
    // Takes the whole root window, desktop included, so the picture also shows what lies around
    // the window.
    GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, 0, 0, 1280, 800);
    ASSERT_NE(screen, nullptr);
    const std::filesystem::path out = std::filesystem::path(VANTYX_BINARY_DIR) / "skin-renders";
    std::filesystem::create_directories(out);
    // Saved next to the build so that a failure can be looked at.
    gdk_pixbuf_save(screen, (out / "xvfb-mainWnd.png").c_str(), "png", nullptr, nullptr);

    cairo_surface_t* render = skinui::HeadlessHost::Render(main_);
    const auto* rendered = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(render));
    // The stride is in bytes; dividing by 4 gives it in 32-bit pixels.
    const int renderStride = cairo_image_surface_get_stride(render) / 4;
    const guchar* shown = gdk_pixbuf_get_pixels(screen);
    const int rowstride = gdk_pixbuf_get_rowstride(screen);
    const int channels = gdk_pixbuf_get_n_channels(screen);
    // Points away from text: background, logo, install button, check box, title glyph.
    const struct {
        int x, y;
    } probes[] = {{300, 5}, {5, 395}, {120, 130}, {210, 202}, {390, 190}, {13, 370}, {588, 22}};
    for (const auto& p : probes) {
        // The window's client area starts at 340, 200 on the screen; the pixbuf holds R, G, B (and
        // maybe A) bytes, `channels` apart.
        const guchar* pixel = shown + (200 + p.y) * rowstride + (340 + p.x) * channels;
        // Packs the pixel as 0xRRGGBB to match the low 24 bits of cairo's native-endian pixel; the
        // probe points are meant to be opaque, so premultiplication changes nothing there.
        const uint32_t screenRgb = (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
        EXPECT_EQ(screenRgb, rendered[p.y * renderStride + p.x] & 0xFFFFFF) << p.x << "," << p.y;
    }
    cairo_surface_destroy(render);
    g_object_unref(screen);
}

// Pictures drawn onto the display (an X pixmap, as GTK's paint buffers are)
// come from copies kept on the display's side. Whatever the part, place,
// fade, clip or density, and drawn once more from the copy, they must show
// what drawing them into our memory shows.
TEST_F(GtkWindowTest, PicturesDrawnOnTheDisplayShowWhatMemoryShows) {
    // Translucent pictures with detail in every pixel, so that a part taken
    // from the wrong place or drawn twice shows; one of them drawn for a
    // screen of twice the density.
    const auto picture = [](int width, int height, double density) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
        const int stride = cairo_image_surface_get_stride(image) / 4;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // (x·5 + y·3) mod 160 lies in 0..159, so alpha lies in 96..255; at x = 1, y = 0 it
                // is 250.
                const uint32_t a = 255 - (x * 5 + y * 3) % 160;
                const auto channel = [a](int v) {
                    // Cairo's ARGB32 is premultiplied, so each channel is scaled by alpha:
                    // channel(7) at alpha 250 gives 7 · 250 / 255 = 6.
                    return static_cast<uint32_t>(v % 256) * a / 255;
                };
                data[y * stride + x] =
                    a << 24 | channel(x * 7) << 16 | channel(y * 11) << 8 | channel(x * y);
            }
        }
        cairo_surface_mark_dirty(image);
        // The dense picture, 74 x 46 pixels at scale 2, covers the same 37 x 23 layout pixels as
        // the plain one.
        cairo_surface_set_device_scale(image, density, density);
        return image;
    };
    cairo_surface_t* plain = picture(37, 23, 1);
    cairo_surface_t* dense = picture(74, 46, 2);

    GdkWindow* root = gdk_get_default_root_window();
    // Draws into `target` (80 x 60 layout pixels at `scale`) over an opaque
    // ground and gives back its pixels.
    const auto render = [](cairo_surface_t* target, double scale, cairo_surface_t* image,
                           const char* attributes, const Rect& control,
                           const std::optional<Rect>& clip) {
        // With the device scale set, PaintImage works in layout coordinates while the target holds
        // `scale` times as many pixels.
        cairo_surface_set_device_scale(target, scale, scale);
        cairo_t* cr = cairo_create(target);
        // An opaque ground gives both targets the same known starting contents, so only the
        // drawing can differ.
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.7);
        cairo_paint(cr);
        if (clip) {
            cairo_rectangle(cr, clip->left, clip->top, clip->Width(), clip->Height());
            cairo_clip(cr);
        }
        skinui::PaintImage(cr, image, control, skinui::ImageAttributes::Parse(attributes));
        cairo_destroy(cr);
        // An X surface has no bytes to read, so each result is copied into an image surface. The
        // SOURCE operator replaces pixels instead of blending them, and the flush makes the data
        // final before it is read.
        cairo_surface_t* pixels = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, static_cast<int>(80 * scale), static_cast<int>(60 * scale));
        cairo_surface_set_device_scale(pixels, scale, scale);
        cairo_t* copy = cairo_create(pixels);
        cairo_set_source_surface(copy, target, 0, 0);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_paint(copy);
        cairo_destroy(copy);
        cairo_surface_flush(pixels);
        return pixels;
    };
    const struct {
        const char* what;
        cairo_surface_t* image;
        const char* attributes;
        Rect control;
        std::optional<Rect> clip;
    } cases[] = {
        {"at its own size", plain, "x", {5, 7, 42, 30}, {}},
        {"again, from the kept copy", plain, "x", {5, 7, 42, 30}, {}},
        {"at another place", plain, "x", {30, 31, 67, 54}, {}},
        {"nine-patch", plain, "file='x' corner='4,5,6,3'", {3, 2, 61, 44}, {}},
        {"inside dest", plain, "file='x' dest='2,3,39,26'", {10, 10, 70, 50}, {}},
        {"faded", plain, "file='x' fade='128'", {5, 7, 42, 30}, {}},
        {"clipped", plain, "x", {5, 7, 42, 30}, Rect{20, 12, 33, 25}},
        {"dense, at its own size", dense, "x", {5, 7, 42, 30}, {}},
        {"dense nine-patch", dense, "file='x' corner='4,5,6,3'", {3, 2, 61, 44}, {}},
    };
    for (const auto& c : cases) {
        double density = 1, unused = 1;
        // The target's density follows the picture's; the vertical scale matches the horizontal
        // one and is not needed.
        cairo_surface_get_device_scale(c.image, &density, &unused);
        // A surface like the root window's is an X pixmap, which the next line requires.
        cairo_surface_t* onDisplay = gdk_window_create_similar_surface(
            root, CAIRO_CONTENT_COLOR_ALPHA, static_cast<int>(80 * density),
            static_cast<int>(60 * density));
        ASSERT_EQ(cairo_surface_get_type(onDisplay), CAIRO_SURFACE_TYPE_XLIB);
        cairo_surface_t* inMemory = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, static_cast<int>(80 * density), static_cast<int>(60 * density));
        cairo_surface_t* shown =
            render(onDisplay, density, c.image, c.attributes, c.control, c.clip);
        cairo_surface_t* wanted =
            render(inMemory, density, c.image, c.attributes, c.control, c.clip);
        // Both images have the same size and format, so they share a stride and can be compared
        // byte for byte, padding included.
        const int bytes =
            cairo_image_surface_get_stride(wanted) * cairo_image_surface_get_height(wanted);
        const unsigned char* a = cairo_image_surface_get_data(shown);
        const unsigned char* b = cairo_image_surface_get_data(wanted);
        int worst = 0;
        // The largest difference in any one byte over the whole image.
        for (int i = 0; i < bytes; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        // Rounding may differ by one step where the display composites.
        EXPECT_LE(worst, 1) << c.what;
        for (cairo_surface_t* s : {onDisplay, inMemory, shown, wanted}) cairo_surface_destroy(s);
    }
    cairo_surface_destroy(plain);
    cairo_surface_destroy(dense);
}

TEST_F(GtkWindowTest, RealKeysAndClicks) {
    OpenMain();
    GdkWindow* window = gtk_widget_get_window(Widget(main_));
    // Presenting makes the window active so that it gets the keyboard; the short pump lets that
    // take effect.
    gtk_window_present(GTK_WINDOW(Widget(main_)));
    Pump(100);
    gdk_test_simulate_key(window, 300, 200, GDK_KEY_Escape, static_cast<GdkModifierType>(0),
                          GDK_KEY_PRESS);
    gdk_test_simulate_key(window, 300, 200, GDK_KEY_Return, static_cast<GdkModifierType>(0),
                          GDK_KEY_PRESS);
    ASSERT_TRUE(PumpUntil([&] { return main_.keys == 1; }));  // Return arrives, Escape did not
    EXPECT_TRUE(main_.IsWindow());

    // The close button sits at 576..600 x 10..34.
    gdk_test_simulate_button(window, 588, 22, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, 588, 22, 1, static_cast<GdkModifierType>(0),
                             GDK_BUTTON_RELEASE);
    EXPECT_TRUE(PumpUntil([&] { return !main_.IsWindow(); }));
    EXPECT_EQ(main_.GetCloseCode(), 1);
}

TEST_F(GtkWindowTest, CaptionBandDragsTheWindow) {
    OpenMain();
    GdkWindow* window = gtk_widget_get_window(Widget(main_));
    // Press on the band away from any button, move, release.
    gdk_test_simulate_button(window, 300, 20, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
    Pump(50);
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_warp(pointer, gdk_screen_get_default(), 340 + 300 + 50, 200 + 20 + 30);
    // Waits first for the framework's own record of the move, 340 + 50 = 390, then, after the
    // release, for GTK's view of the window.
    ASSERT_TRUE(PumpUntil([&] { return main_.GetNative()->GetWindowRect().left == 390; }))
        << main_.GetNative()->GetWindowRect().left;
    gdk_test_simulate_button(window, 350, 50, 1, static_cast<GdkModifierType>(0),
                             GDK_BUTTON_RELEASE);
    EXPECT_TRUE(PumpUntil([&] { return ScreenRect(Widget(main_)).left == 390; }));
    // 200 + 30 = 230.
    EXPECT_EQ(ScreenRect(Widget(main_)).top, 230);
}

TEST_F(GtkWindowTest, ModalDialogDisablesItsOwnerAndReturnsItsCloseCode) {
    OpenMain();
    CSkinFrame dialog(SkinDescriptor::ForSkinFile("ExitTipWnd.xml"));
    ASSERT_TRUE(dialog.Create(host_, &main_));
    dialog.CenterWindow();
    // The 360 x 180 dialog is centred on its owner, whose centre is 640, 400: 640 − 180 = 460 and
    // 400 − 90 = 310.
    EXPECT_EQ(dialog.GetNative()->GetWindowRect(), (Rect{460, 310, 820, 490}));
    // Lives on the stack; the timer fires inside ShowModal's loop, while this scope is still
    // alive, and removes itself after that one run.
    struct State {
        CSkinFrame* dialog;
        GtkWidget* owner;
        bool ownerWasSensitive = true;
    } state{&dialog, Widget(main_)};
    g_timeout_add(
        200,
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<State*>(data);
            // Read while the dialog is still modal, which is when the owner should be insensitive.
            s->ownerWasSensitive = gtk_widget_get_sensitive(s->owner);
            s->dialog->Close(6);
            return G_SOURCE_REMOVE;
        },
        &state);
    // ShowModal returns the code passed to Close; once it returns, the owner must be sensitive
    // again.
    EXPECT_EQ(dialog.ShowModal(), 6);
    EXPECT_FALSE(state.ownerWasSensitive);
    EXPECT_TRUE(gtk_widget_get_sensitive(Widget(main_)));
    EXPECT_TRUE(main_.IsWindow());
}

// Runs inside a child process on the parent's X server: a window whose layout
// is not in the package. The error box is answered as a user would.
TEST(GtkErrorBoxChild, MissingLayout) {
    ASSERT_TRUE(skinui::GtkHost::Open(nullptr, nullptr));
    g_timeout_add(
        300,
        +[](gpointer) -> gboolean {
            // Every 300 ms, answers each open message box with OK and prints its title and text.
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item; item = item->next) {
                if (!GTK_IS_MESSAGE_DIALOG(item->data)) continue;
                gchar* text = nullptr;
                g_object_get(item->data, "text", &text, nullptr);
                std::printf("box: %s | %s\n", gtk_window_get_title(GTK_WINDOW(item->data)), text);
                // Standard output to a pipe is block-buffered, so each line is flushed at once and
                // is not lost if the process ends before a normal flush.
                std::fflush(stdout);
                g_free(text);
                gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
            }
            g_list_free(windows);
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    skinui::GtkHost host;
    CSkinFrame frame(SkinDescriptor::ForSkinFile("NoSuchWnd.xml"));
    // The result is ignored; the parent expects the process to end while this call runs, so "still
    // running" must never be printed.
    frame.Create(host);
    std::printf("still running\n");
}

TEST_F(GtkWindowTest, MissingLayoutShowsTheErrorBoxAndEndsWithOne) {
    // Runs this same test binary again with only the child test selected and the child marker set
    // in its environment, sharing this test's X server.
    const auto result =
        testsupport::RunProcess({"/proc/self/exe", "--gtest_filter=GtkErrorBoxChild.MissingLayout"},
                                testsupport::WithEnvironment({{testsupport::kChildMarker, "1"}}));
    EXPECT_EQ(result.exitCode, 1);
    // The box title and text the child printed as it answered the box.
    EXPECT_NE(result.out.find("box: SkinUI | 加载资源文件失败"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("still running"), std::string::npos);
}

}  // namespace
