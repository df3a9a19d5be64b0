/*
 * Checks the drop shadow a skinned frame gets once CWindowShadow::Initialize has run. The shadow
 * is a layered popup around the parent, 612 x 412 for the 600 x 400 main window at the default
 * size 6, and it follows moves and hides while the parent is maximised, minimised or hidden. It is
 * rebuilt when a setting changes, can stretch an image instead, and is drawn in device pixels at
 * scale 2. Several tests read alpha as the top byte of each ARGB32 pixel of the cairo surfaces.
 */
#include "ui/window_shadow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skinui/headless_host.h"
#include "ui/skin_frame.h"

namespace {

using skinui::Rect;

class WindowShadowTest : public ::testing::Test {
  protected:
    // Initialize has to run before Create, since a frame created without it gets no popup;
    // HasShadow confirms that one was attached.
    void SetUp() override {
        ASSERT_TRUE(CWindowShadow::Initialize(host_));
        ASSERT_TRUE(main_.Create(host_));
        ASSERT_TRUE(main_.HasShadow());
        main_.CenterWindow();
        main_.ShowWindow();
    }
    CWindowShadow& Shadow() { return main_.GetShadow(); }
    skinui::LayeredPopup& Popup() { return *main_.GetShadow().GetPopup(); }
    Rect Parent() { return main_.GetNative()->GetWindowRect(); }

    skinui::HeadlessHost host_;
    CSkinFrame main_{SkinDescriptor::ForSkinFile("MainWnd.xml")};
};

TEST_F(WindowShadowTest, SurroundsTheMainWindowAndFollowsIt) {
    // Centring puts the 600 x 400 window at 660,320.
    EXPECT_EQ(Parent(), (Rect{660, 320, 1260, 720}));
    EXPECT_TRUE(Popup().IsVisible());
    // 612 x 412 at the parent's position less 5.
    EXPECT_EQ(Popup().GetRect(), (Rect{655, 315, 1267, 727}));
    cairo_surface_t* pixels = skinui::HeadlessHost::PopupPixels(Popup());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(pixels), 612);
    EXPECT_EQ(cairo_image_surface_get_height(pixels), 412);
    // All three flags are set once both the shadow and its parent are shown.
    EXPECT_EQ(Shadow().GetStatus(), CWindowShadow::SS_ENABLED | CWindowShadow::SS_VISIBLE |
                                        CWindowShadow::SS_PARENTVISIBLE);

    // The popup shifts by the same amount: 100 - 5 = 95 and 95 + 612 = 707.
    main_.GetNative()->Move({100, 50});
    EXPECT_EQ(Popup().GetRect(), (Rect{95, 45, 707, 457}));
}

TEST_F(WindowShadowTest, HiddenWhileMaximisedMinimisedOrHidden) {
    main_.Maximize();
    EXPECT_FALSE(Popup().IsVisible());
    EXPECT_FALSE(Shadow().GetStatus() & CWindowShadow::SS_VISIBLE);
    main_.Restore();
    EXPECT_TRUE(Popup().IsVisible());
    // After Restore the popup returns to the rect it had before maximising.
    EXPECT_EQ(Popup().GetRect(), (Rect{655, 315, 1267, 727}));

    main_.Minimize();
    EXPECT_FALSE(Popup().IsVisible());
    main_.Restore();
    EXPECT_TRUE(Popup().IsVisible());

    main_.ShowWindow(false);
    EXPECT_FALSE(Popup().IsVisible());
    // Hiding the parent clears both visibility flags and leaves only SS_ENABLED.
    EXPECT_EQ(Shadow().GetStatus(), CWindowShadow::SS_ENABLED);
    main_.ShowWindow(true);
    EXPECT_TRUE(Popup().IsVisible());
    EXPECT_EQ(Shadow().GetStatus(), CWindowShadow::SS_ENABLED | CWindowShadow::SS_VISIBLE |
                                        CWindowShadow::SS_PARENTVISIBLE);
}

// Each refused call returns false and leaves the stored value and the popup unchanged, as darkness
// 20, size 6 and width 612 show below.
TEST_F(WindowShadowTest, SettersRefuseValuesOutOfRange) {
    EXPECT_FALSE(Shadow().SetDarkness(300));
    EXPECT_EQ(Shadow().GetSettings().darkness, 20);
    EXPECT_FALSE(Shadow().SetSize(-21));
    EXPECT_FALSE(Shadow().SetSize(21));
    EXPECT_FALSE(Shadow().SetSharpness(21));
    EXPECT_FALSE(Shadow().SetSharpness(-1));
    EXPECT_FALSE(Shadow().SetPosition(0, 21));
    EXPECT_FALSE(Shadow().SetPosition(-21, 0));
    EXPECT_EQ(Shadow().GetSettings().size, 6);
    EXPECT_EQ(Popup().GetRect().Width(), 612);

    // A change to a shown shadow rebuilds it at once.
    EXPECT_TRUE(Shadow().SetSize(-20));
    EXPECT_TRUE(Shadow().SetSize(10));
    // The rects fit left = parent.left + x - size with x = 1 before SetPosition: 660 + 1 - 6 = 655
    // at size 6, 660 + 1 - 10 = 651 at size 10, and the width is 600 + 2 x 10 = 620.
    EXPECT_EQ(Popup().GetRect(), (Rect{651, 311, 1271, 731}));
    EXPECT_TRUE(Shadow().SetDarkness(255));
    EXPECT_TRUE(Shadow().SetPosition(-20, 20));
    // With x now -20: 660 - 20 - 10 = 630.
    EXPECT_EQ(Popup().GetRect().left, 660 - 20 - 10);
}

TEST_F(WindowShadowTest, ImageModeStretchesAnImageAroundTheWindow) {
    // A missing image fails and keeps the blurred shadow at its 612 width.
    EXPECT_FALSE(Shadow().SetImage("res\\common\\absent.png", {4, 4, 4, 4}, {}));
    EXPECT_EQ(Popup().GetRect().Width(), 612);
    ASSERT_TRUE(Shadow().SetImage("res\\mainWnd\\installDirEdit.png", {4, 4, 4, 4}, {1, 1, 1, 1}));
    // The image frame extends the popup by 4 on every side: 656 = 660 - 4 and a width of 600 + 8 =
    // 608.
    EXPECT_EQ(Popup().GetRect(), (Rect{656, 316, 1264, 724}));
    cairo_surface_t* pixels = skinui::HeadlessHost::PopupPixels(Popup());
    ASSERT_NE(pixels, nullptr);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pixels));
    // The stride is in bytes, so it is divided by 4 to index uint32_t pixels.
    const int stride = cairo_image_surface_get_stride(pixels) / 4;
    EXPECT_NE(data[0 * stride + 300] >> 24, 0u);    // the frame's top edge
    EXPECT_EQ(data[200 * stride + 300] >> 24, 0u);  // the middle is left out
}

TEST_F(WindowShadowTest, DestroyingTheParentDestroysTheShadow) {
    // ParentCount counts frames registered with the shadow; closing the frame must both destroy
    // the popup and unregister the frame.
    EXPECT_EQ(CWindowShadow::ParentCount(), 1u);
    main_.Close(0);
    EXPECT_FALSE(Popup().Exists());
    EXPECT_EQ(CWindowShadow::ParentCount(), 0u);
}

TEST_F(WindowShadowTest, ShadowAndWindowTogetherOnADesktop) {
    // The picture a compositor would show: desktop, shadow, then the window.
    const Rect window = Parent();
    const Rect shadow = Popup().GetRect();
    const int margin = 20;
    cairo_surface_t* desktop = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, shadow.Width() + 2 * margin, shadow.Height() + 2 * margin);
    cairo_t* cr = cairo_create(desktop);
    cairo_set_source_rgb(cr, 0xD8 / 255.0, 0xDC / 255.0, 0xE4 / 255.0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, skinui::HeadlessHost::PopupPixels(Popup()), margin, margin);
    cairo_paint(cr);
    cairo_surface_t* content = skinui::HeadlessHost::Render(main_);
    // The window sits 5 pixels in from the popup's corner (660 - 655), shifted by the same margin
    // as the shadow.
    cairo_set_source_surface(cr, content, margin + window.left - shadow.left,
                             margin + window.top - shadow.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(desktop);
    const auto out = std::filesystem::path(VANTYX_BINARY_DIR) / "skin-renders";
    std::filesystem::create_directories(out);
    EXPECT_EQ(cairo_surface_write_to_png(desktop, (out / "mainWnd-with-shadow.png").c_str()),
              CAIRO_STATUS_SUCCESS);

    // Just right of the window the desktop is darker than far away from it.
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(desktop));
    const int stride = cairo_image_surface_get_stride(desktop) / 4;
    const int y = margin + 200;
    // margin + 606 is one pixel right of the window's right edge at margin + 605, yet still inside
    // the 612-wide shadow, while x = 5 is bare desktop. The low byte is blue, 0xE4 on the bare
    // desktop, and the shadow lowers it.
    const uint32_t near = data[y * stride + margin + 606] & 0xFF;
    const uint32_t far = data[y * stride + 5] & 0xFF;
    EXPECT_LT(near, far);
    cairo_surface_destroy(content);
    cairo_surface_destroy(desktop);
}

TEST(WindowShadowSetupTest, InitializeOnlyOnce) {
    skinui::HeadlessHost host;
    // A second Initialize returns false.
    EXPECT_TRUE(CWindowShadow::Initialize(host));
    EXPECT_FALSE(CWindowShadow::Initialize(host));
}

TEST(WindowShadowSetupTest, WithoutInitializeWindowsHaveNoShadow) {
    skinui::HeadlessHost host;
    CSkinFrame frame(SkinDescriptor::ForSkinFile("MainWnd.xml"));
    ASSERT_TRUE(frame.Create(host));
    frame.ShowWindow();
    // When Initialize has not run, no popup is made and no status flag is set.
    EXPECT_EQ(frame.GetShadow().GetPopup(), nullptr);
    EXPECT_EQ(frame.GetShadow().GetStatus(), 0);
    EXPECT_TRUE(frame.GetShadow().SetSize(3));  // setters still store
}

// Renders the shadow at scales 1 and 2 and compares them. The popup rect stays in layout pixels,
// while the surface doubles in each dimension with a matching device scale. No alpha falls under
// the window, and the summed alpha quadruples.
TEST(WindowShadowScaleTest, AtScaleTwoTheShadowIsDrawnInDevicePixels) {
    skinui::HeadlessHost coarse;
    skinui::HeadlessHost fine(2);
    ASSERT_TRUE(CWindowShadow::Initialize(coarse));
    // Indexed by scale, so only entries 1 and 2 are used.
    double mass[3] = {};
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        CSkinFrame frame(SkinDescriptor::ForSkinFile("MainWnd.xml"));
        ASSERT_TRUE(frame.Create(scale == 1 ? coarse : fine));
        frame.CenterWindow();
        frame.ShowWindow();
        skinui::LayeredPopup* popup = frame.GetShadow().GetPopup();
        ASSERT_NE(popup, nullptr);
        // Where it goes stays in layout pixels.
        EXPECT_EQ(popup->GetRect(), (Rect{655, 315, 1267, 727}));
        cairo_surface_t* pixels = skinui::HeadlessHost::PopupPixels(*popup);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(cairo_image_surface_get_width(pixels), 612 * scale);
        ASSERT_EQ(cairo_image_surface_get_height(pixels), 412 * scale);
        double sx = 0, sy = 0;
        cairo_surface_get_device_scale(pixels, &sx, &sy);
        EXPECT_EQ(sx, scale);
        const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pixels));
        const int stride = cairo_image_surface_get_stride(pixels) / 4;
        int covered = 0;
        for (int y = 0; y < 412 * scale; ++y) {
            for (int x = 0; x < 612 * scale; ++x) {
                const uint32_t alpha = data[y * stride + x] >> 24;
                mass[scale] += alpha;
                // The window covers 5..605 x 5..405 of the popup.
                if (x >= 5 * scale && x < 605 * scale && y >= 5 * scale && y < 405 * scale &&
                    alpha != 0) {
                    ++covered;
                }
            }
        }
        EXPECT_EQ(covered, 0);
    }
    // The same shadow on four times the pixels.
    EXPECT_GT(mass[1], 0);
    // Twice the pixels in each direction gives four times the alpha, with 10% allowed either way.
    EXPECT_NEAR(mass[2] / mass[1], 4.0, 0.4);
}

TEST_F(WindowShadowTest, RedrawnWhenTheParentPaintsAtAnotherScale) {
    // As when the window is moved to a screen of double density.
    main_.GetPaintManager().SetScale(2);
    // Rendering at the new scale is what makes the shadow redraw, to 612 x 2 = 1224 device pixels;
    // the rendered surface itself is not needed and is destroyed at once.
    cairo_surface_destroy(skinui::HeadlessHost::Render(main_));
    cairo_surface_t* pixels = skinui::HeadlessHost::PopupPixels(Popup());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(pixels), 1224);
    EXPECT_EQ(Popup().GetRect(), (Rect{655, 315, 1267, 727}));
}

}  // namespace
