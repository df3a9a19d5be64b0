/*
 * Checks the skin package and how its layouts render without a display. ImageNames reads a
 * layout's XML and collects every picture name its attributes mention, so tests can check those
 * names against the plain archive and its double-density twin. The rendering tests build
 * TestWindow objects on a HeadlessHost, render them into cairo image surfaces and read single
 * pixels through PixelAt. Windows at scale 1 and at scale 2 are compared for layout positions,
 * picture pixels and text sharpness, and the tests destroy the surfaces they render or decode.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>

#include "pixel_detail.h"
#include "skinui/headless_host.h"
#include "skinui/image_attributes.h"
#include "skinui/image_cache.h"
#include "skinui/progress.h"
#include "skinui/skin_archive.h"
#include "skinui/tab_layout.h"
#include "skinui/window_message.h"
#include "test_window.h"

namespace skinui {
namespace {

using testing::Pixels;
using testing::SurfacePixels;
using testing::TestWindow;

// These are the six layouts the package holds; the dense-package test relies on this count
// matching the number of entries the dense archive lacks.
const char* const kLayouts[] = {"mainWnd.xml",    "MessageBox1Wnd.xml", "MessageBox2Wnd.xml",
                                "exitTipWnd.xml", "NetworkTipWnd.xml",  "InstalledPathTipWnd.xml"};

// Reads one 32-bit pixel as cairo stores ARGB32, with alpha in the top byte. The stride is in
// bytes, so dividing by 4 gives pixels per row: on a 600-wide surface with stride 2400, point (1,
// 2) is index 2*600+1 = 1201. No bounds are checked.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    return data[y * (cairo_image_surface_get_stride(surface) / 4) + x];
}

// Every image name a layout mentions, frame patterns expanded.
std::set<std::string> ImageNames(const std::string& xml) {
    pugi::xml_document document;
    // A parse failure marks the calling test failed but does not stop it.
    EXPECT_TRUE(document.load_buffer(xml.data(), xml.size()));
    std::set<std::string> names;
    for (const pugi::xpath_node& node : document.select_nodes("//*")) {
        const pugi::xml_node element = node.node();
        // as_int gives 0 when the element has no sequencecount, so a "%d" pattern on such an
        // element adds no names at all.
        const int frames = element.attribute("sequencecount").as_int();
        for (const pugi::xml_attribute& attribute : element.attributes()) {
            const std::string key = attribute.name();
            // Only attributes whose names end in "image" count. Names shorter than five characters
            // are skipped first, because substr(size - 5) would otherwise throw.
            if (key.size() < 5 || key.substr(key.size() - 5) != "image") continue;
            // The attribute value is parsed, and only its file part becomes a name.
            const std::string file = ImageAttributes::Parse(attribute.value()).file;
            // Only the first "%d" is replaced: with sequencecount 3, "a\\%d.png" yields a\\0.png,
            // a\\1.png and a\\2.png.
            const size_t pattern = file.find("%d");
            if (pattern == std::string::npos) {
                names.insert(file);
                continue;
            }
            for (int i = 0; i < frames; ++i) {
                names.insert(file.substr(0, pattern) + std::to_string(i) +
                             file.substr(pattern + 2));
            }
        }
    }
    return names;
}

// Names are collected per layout, so a picture used by two layouts counts twice toward named,
// while missing holds each absent name once. Exactly three button-state pictures that the layouts
// name must be absent from the package.
TEST(SkinRenderTest, EveryNamedImageIsPackedExceptTheThreeAbsentStates) {
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    std::set<std::string> missing;
    size_t named = 0;
    for (const char* layout : kLayouts) {
        const auto* bytes = archive->Find(layout);
        ASSERT_NE(bytes, nullptr) << layout;
        for (const std::string& name : ImageNames(std::string(bytes->begin(), bytes->end()))) {
            ++named;
            if (!archive->Find(name)) missing.insert(name);
        }
    }
    // This keeps the test from passing when ImageNames finds almost nothing.
    EXPECT_GT(named, 100u);
    EXPECT_EQ(missing,
              (std::set<std::string>{"res\\common\\closebtn4.png", "res\\common\\minbtn3.png",
                                     "res\\common\\minbtn4.png"}));
}

TEST(SkinRenderTest, EveryLayoutRendersWithoutMissingImages) {
    // The PNGs are written under skin-renders in VANTYX_BINARY_DIR and are not removed afterwards.
    const std::filesystem::path out = std::filesystem::path(VANTYX_BINARY_DIR) / "skin-renders";
    std::filesystem::create_directories(out);
    HeadlessHost host;
    for (const char* layout : kLayouts) {
        TestWindow window(layout);
        ASSERT_TRUE(window.Create(host)) << layout;
        const std::string png = (out / (std::string(layout) + ".png")).string();
        ASSERT_TRUE(HeadlessHost::RenderToPng(window, png)) << layout;
        EXPECT_TRUE(window.GetPaintManager().GetMissingImages().empty()) << layout;
        // ErrorBoxes is read from the one host every window here is created on, so an error box
        // from one layout also fails each later iteration.
        EXPECT_TRUE(host.ErrorBoxes().empty());
    }
}

TEST(SkinRenderTest, MainWindowPaintsItsBackgroundButtonAndPages) {
    HeadlessHost host;
    TestWindow window("mainWnd.xml");
    ASSERT_TRUE(window.Create(host));
    cairo_surface_t* page0 = HeadlessHost::Render(window);
    // The main layout is 600 by 400 at scale 1, so one surface pixel is one layout pixel.
    ASSERT_EQ(cairo_image_surface_get_width(page0), 600);
    ASSERT_EQ(cairo_image_surface_get_height(page0), 400);
    // The background is opaque everywhere; the install button is blue at its left end.
    EXPECT_EQ(PixelAt(page0, 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(page0, 599, 399) >> 24, 0xFFu);
    // cairo's ARGB32 is premultiplied, so for an opaque pixel the low 24 bits are its plain
    // colour.
    EXPECT_EQ(PixelAt(page0, 210, 202) & 0xFFFFFF, 0x1E90FFu);

    // The installing page shows the empty bar; a value fills it from the left.
    auto* pages = dynamic_cast<TabLayout*>(window.GetPaintManager().FindControl("mainTabLt"));
    ASSERT_NE(pages, nullptr);
    pages->SelectItem(2, false);
    auto* bar = dynamic_cast<Progress*>(window.GetPaintManager().FindControl("installPrg"));
    ASSERT_NE(bar, nullptr);
    // The test expects x=150 to fall inside the filled part at value 50 and x=450 outside it, both
    // on row 325.
    bar->SetValue(50);
    cairo_surface_t* page2 = HeadlessHost::Render(window);
    const uint32_t filled = PixelAt(page2, 150, 325) & 0xFFFFFF;
    const uint32_t empty = PixelAt(page2, 450, 325) & 0xFFFFFF;
    EXPECT_NE(filled, empty);
    EXPECT_EQ(empty, 0xDDE3EEu);
    // The pixel where page 0 showed the install button must differ on page 2; the whole 32-bit
    // value is compared, alpha included.
    EXPECT_NE(PixelAt(page2, 210, 202), PixelAt(page0, 210, 202));  // the button is gone
    cairo_surface_destroy(page0);
    cairo_surface_destroy(page2);
}

// The pushed state of minbtn names res\\common\\minbtn3.png, which the package lacks. The control
// must then draw differently from its normal state and record exactly that name as missing.
TEST(SkinRenderTest, AStateWithoutItsImageDrawsNothingOfItsOwn) {
    HeadlessHost host;
    TestWindow window("mainWnd.xml");
    ASSERT_TRUE(window.Create(host));
    Control* minimise = window.GetPaintManager().FindControl("minbtn");
    ASSERT_NE(minimise, nullptr);
    cairo_surface_t* normal = HeadlessHost::Render(window);
    const Rect pos = minimise->GetPos();
    // This is the centre of the control: for example, a rect from (550,0) to (580,30) gives
    // (565,15).
    const Point centre{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
    window.DispatchMessage({Message::kButtonDown, 0, PackPoint(centre)});
    cairo_surface_t* pushed = HeadlessHost::Render(window);
    // The minimise glyph is a line through the middle; the pushed state has no image.
    EXPECT_NE(PixelAt(normal, centre.x, pos.top + 12), PixelAt(pushed, centre.x, pos.top + 12));
    EXPECT_EQ(window.GetPaintManager().GetMissingImages(),
              std::vector<std::string>{"res\\common\\minbtn3.png"});
    // The release is sent at (0, 399), away from the button, so the press ends there rather than
    // on minbtn.
    window.DispatchMessage({Message::kButtonUp, 0, PackPoint({0, 399})});
    cairo_surface_destroy(normal);
    cairo_surface_destroy(pushed);
}

// Each picture a layout names in the plain package must have a twin in the dense package, found
// through ImageCache::DoubleDensityName, with exactly twice its width and height. A name absent
// from one package must be absent from both, which lets the three missing states pass.
TEST(ScaledRenderTest, DensePackageHoldsATwinOfTwiceTheSizeForEveryPicture) {
    const SkinArchive* plain = SkinArchive::Shared("ZIPRES", 147);
    const SkinArchive* dense = SkinArchive::Shared(SkinArchive::kDenseResourceType, 147);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dense, nullptr);
    // The six layouts are the only entries without a dense twin: for example, 124 plain entries
    // give 118 dense ones.
    EXPECT_EQ(dense->EntryCount(), plain->EntryCount() - 6);  // all but the layouts
    size_t checked = 0;
    for (const char* layout : kLayouts) {
        const auto* bytes = plain->Find(layout);
        ASSERT_NE(bytes, nullptr);
        for (const std::string& name : ImageNames(std::string(bytes->begin(), bytes->end()))) {
            const auto* one = plain->Find(name);
            const auto* two = dense->Find(ImageCache::DoubleDensityName(name));
            // Checking nullness first means that when one is non-null, two is non-null too before
            // it is dereferenced.
            ASSERT_EQ(one == nullptr, two == nullptr) << name;
            if (!one) continue;
            cairo_surface_t* a = ImageCache::DecodePng(one->data(), one->size());
            cairo_surface_t* b = ImageCache::DecodePng(two->data(), two->size());
            ASSERT_TRUE(a && b) << name;
            EXPECT_EQ(cairo_image_surface_get_width(b), 2 * cairo_image_surface_get_width(a))
                << name;
            EXPECT_EQ(cairo_image_surface_get_height(b), 2 * cairo_image_surface_get_height(a))
                << name;
            cairo_surface_destroy(a);
            cairo_surface_destroy(b);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100u);
}

// A window on a scale-2 HeadlessHost must keep its layout coordinates while rendering twice the
// pixels, with the dense pictures drawn one to one.
TEST(ScaledRenderTest, AtScaleTwoTheWindowHasTwiceThePixelsAndTheDenseImages) {
    HeadlessHost ordinary;
    TestWindow coarse("mainWnd.xml");
    ASSERT_TRUE(coarse.Create(ordinary));
    cairo_surface_destroy(HeadlessHost::Render(coarse));
    // A window at scale 1 never unpacks the dense pictures.
    EXPECT_EQ(SkinArchive::SharedOpenCount(), 1);

    HeadlessHost hidpi(2);
    TestWindow window("mainWnd.xml");
    ASSERT_TRUE(window.Create(hidpi));
    cairo_surface_t* render = HeadlessHost::Render(window);
    EXPECT_EQ(SkinArchive::SharedOpenCount(), 2);
    const std::filesystem::path out = std::filesystem::path(VANTYX_BINARY_DIR) / "skin-renders";
    std::filesystem::create_directories(out);
    cairo_surface_write_to_png(render, (out / "mainWnd@2x.png").c_str());
    ASSERT_EQ(cairo_image_surface_get_width(render), 1200);
    ASSERT_EQ(cairo_image_surface_get_height(render), 800);
    double sx = 0, sy = 0;
    // cairo's device scale records that one layout unit covers two surface pixels on each axis.
    cairo_surface_get_device_scale(render, &sx, &sy);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 2.0);
    // The layout stays in layout pixels.
    EXPECT_EQ(window.GetPaintManager().GetClientSize(), (Size{600, 400}));
    Control* button = window.GetPaintManager().FindControl("defaultInstallBtn");
    ASSERT_NE(button, nullptr);
    const Rect pos = button->GetPos();
    // Both windows place the button at the same layout pixels; only the rendering differs.
    EXPECT_EQ(pos, coarse.GetPaintManager().FindControl("defaultInstallBtn")->GetPos());

    // The button shows the dense picture pixel for pixel wherever it is opaque.
    const auto* bytes = SkinArchive::Shared(SkinArchive::kDenseResourceType, 147)
                            ->Find("res/mainWnd/installBtn1@2x.png");
    ASSERT_NE(bytes, nullptr);
    cairo_surface_t* picture = ImageCache::DecodePng(bytes->data(), bytes->size());
    // The dense picture is exactly twice the button's layout width, so picture pixel (x, y) lands
    // at device pixel (2*left + x, 2*top + y): for example, left 150 and x 3 give column 303.
    ASSERT_EQ(cairo_image_surface_get_width(picture), 2 * pos.Width());
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture));
    const int stride = cairo_image_surface_get_stride(picture) / 4;
    int opaque = 0, differ = 0;
    for (int y = 0; y < cairo_image_surface_get_height(picture); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(picture); ++x) {
            const uint32_t want = data[y * stride + x];
            // Pixels that are not fully opaque are skipped, since blending with the background
            // changes them; every opaque one must match exactly.
            if (want >> 24 != 0xFF) continue;
            ++opaque;
            if (PixelAt(render, 2 * pos.left + x, 2 * pos.top + y) != want) ++differ;
        }
    }
    // More than half the picture must be opaque, so the match is not vacuous. A 100 by 40 button
    // has a 200 by 80 picture of 16000 pixels, which needs over 8000 opaque ones.
    EXPECT_GT(opaque, 2 * pos.Width() * 2 * pos.Height() / 2);
    EXPECT_EQ(differ, 0);
    cairo_surface_destroy(picture);
    cairo_surface_destroy(render);
}

// Text drawn at scale 2 must be sharper than the scale-1 render enlarged smoothly. In the licence
// link's rectangle, doubled into device pixels, the fine render needs over 100 detailed blocks and
// more than twice the steep edges of the bilinear enlargement, as pixel_detail.h measures them.
TEST(ScaledRenderTest, TextIsDrawnAtTheDeviceResolution) {
    HeadlessHost ordinary;
    HeadlessHost hidpi(2);
    TestWindow coarse("mainWnd.xml");
    TestWindow fine("mainWnd.xml");
    ASSERT_TRUE(coarse.Create(ordinary));
    ASSERT_TRUE(fine.Create(hidpi));
    cairo_surface_t* one = HeadlessHost::Render(coarse);
    cairo_surface_t* two = HeadlessHost::Render(fine);
    // The same picture enlarged smoothly, as a toolkit would show a coarse one.
    cairo_surface_t* enlarged = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 800);
    cairo_t* cr = cairo_create(enlarged);
    // Scaling by 2 makes each coarse pixel cover four device pixels, and the BILINEAR filter
    // blends neighbours instead of copying blocks.
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, one, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);

    // The licence link: blue text on the light background.
    const Rect text = fine.GetPaintManager().FindControl("treatyBtn")->GetPos();
    // The layout rectangle is doubled into device pixels: for example, (10,20)-(60,30) becomes
    // (20,40)-(120,60).
    const Rect device{2 * text.left, 2 * text.top, 2 * text.right, 2 * text.bottom};
    const Pixels drawn = SurfacePixels(two);
    const Pixels smoothed = SurfacePixels(enlarged);
    const int detail = testing::DetailedBlocks(drawn, device);
    const int steep = testing::SteepEdges(drawn, device);
    const int steepSmoothed = testing::SteepEdges(smoothed, device);
    EXPECT_GT(detail, 100);
    EXPECT_GT(steep, 2 * steepSmoothed);
    cairo_surface_destroy(enlarged);
    cairo_surface_destroy(one);
    cairo_surface_destroy(two);
}

}  // namespace
}  // namespace skinui
