/*
 * Checks the skin image layer end to end: attribute strings parsed by ImageAttributes::Parse feed
 * PaintImage, which draws a cairo image surface into a control rectangle as a nine-patch, and
 * ImageCache loads PNG files from a resource folder, applies mask colours and picks double-density
 * files by scale. The painting tests build small surfaces with a known colour per region, paint
 * onto a blank ARGB32 target and probe single pixels, where 0 means nothing was drawn. The cache
 * tests first write PNGs into the test temp folder, so each one calls SetResourceFolder before
 * Get.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "skinui/image_attributes.h"
#include "skinui/image_cache.h"
#include "skinui/image_painter.h"

namespace skinui {
namespace {

// A bare string with no key='value' pairs is taken whole as the file name and leaves every other
// attribute at its default, with fade fully opaque at 255.
TEST(ImageAttributesTest, PlainNamesAndKeyValueLists) {
    const ImageAttributes plain = ImageAttributes::Parse("res\\mainWnd\\bg1.png");
    EXPECT_EQ(plain.file, "res\\mainWnd\\bg1.png");
    EXPECT_FALSE(plain.dest.has_value());
    EXPECT_EQ(plain.fade, 255);

    // Every known key is set at once. Rectangles read as left,top,right,bottom and the mask as a
    // 32-bit ARGB value, and the unrecognised key 'unknown' must be ignored rather than fail the
    // parse.
    const ImageAttributes full = ImageAttributes::Parse(
        "file='res\\mainWnd\\Cb1.png' dest='6,3,20,17' corner='2,2,2,2' mask='#FFFF00FF' "
        "fade='128' hole='true' xtiled='true' ytiled='false' unknown='x'");
    EXPECT_EQ(full.file, "res\\mainWnd\\Cb1.png");
    ASSERT_TRUE(full.dest.has_value());
    EXPECT_EQ(*full.dest, (Rect{6, 3, 20, 17}));
    EXPECT_EQ(full.corner, (Rect{2, 2, 2, 2}));
    EXPECT_EQ(full.mask, 0xFFFF00FFu);
    EXPECT_EQ(full.fade, 128);
    EXPECT_TRUE(full.hole);
    EXPECT_TRUE(full.xtiled);
    EXPECT_FALSE(full.ytiled);

    // A fade above the 0..255 range ends up as 255, the fully opaque value.
    EXPECT_EQ(ImageAttributes::Parse("file='a.png' fade='999'").fade, 255);
}

// An image whose nine parts each have their own colour: columns and rows
// 0-1, 2-3 and 4-5.
class NinePatchTest : public ::testing::Test {
  protected:
    // Gives each part a distinct colour from its column and row index. For example, col 1, row 2
    // gives red 100 (0x64), green 200 (0xC8) and blue 50 (0x32), so 0xFF64C832, opaque.
    static uint32_t PartColour(int col, int row) {
        return 0xFF000000u | static_cast<uint32_t>((col * 100) << 16 | (row * 100) << 8 | 50);
    }
    void SetUp() override {
        image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 6);
        // The stride is in bytes and may exceed width times 4, so rows are addressed as y *
        // stride/4 words; x/2 and y/2 select the 2 x 2 part a pixel belongs to.
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image_));
        const int stride = cairo_image_surface_get_stride(image_) / 4;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) data[y * stride + x] = PartColour(x / 2, y / 2);
        }
        // Tells cairo the pixels were written directly, before the surface is used as a source.
        cairo_surface_mark_dirty(image_);
        // A new image surface starts fully transparent, which is why unpainted target pixels read
        // as 0.
        target_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    }
    void TearDown() override {
        cairo_surface_destroy(image_);
        cairo_surface_destroy(target_);
    }
    // Each call paints onto the same target without clearing it, so a later paint in a test adds
    // to what earlier ones left.
    void Paint(const Rect& control, const std::string& attributes) {
        cairo_t* cr = cairo_create(target_);
        PaintImage(cr, image_, control, ImageAttributes::Parse(attributes));
        cairo_destroy(cr);
        // Flush before reading the raw data so that pending drawing has reached the pixel buffer.
        cairo_surface_flush(target_);
    }
    uint32_t At(int x, int y) {
        const auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target_));
        return data[y * (cairo_image_surface_get_stride(target_) / 4) + x];
    }

    cairo_surface_t* image_ = nullptr;
    cairo_surface_t* target_ = nullptr;
};

TEST_F(NinePatchTest, CornersKeepTheirSizeEdgesAndMiddleStretch) {
    // With corners 2 wide in a 30 x 20 control, columns 0-1 and 28-29 and rows 0-1 and 18-19 copy
    // the corner parts unscaled, while the 26 x 16 span between them stretches the 2-pixel middle
    // strips.
    Paint({0, 0, 30, 20}, "file='x' corner='2,2,2,2'");
    const struct {
        int x, y, col, row;
    } probes[] = {
        {0, 0, 0, 0},   {1, 1, 0, 0},  {29, 0, 2, 0},  {28, 1, 2, 0}, {0, 19, 0, 2},
        {29, 19, 2, 2}, {15, 0, 1, 0}, {15, 19, 1, 2}, {0, 10, 0, 1}, {29, 10, 2, 1},
        {15, 10, 1, 1}, {3, 3, 1, 1},  {26, 16, 1, 1},
    };
    // The probes cover each corner, each edge midpoint and the centre, plus the first and last
    // middle pixels (3,3 and 26,16), which must already show the middle part.
    for (const auto& p : probes) {
        EXPECT_EQ(At(p.x, p.y), PartColour(p.col, p.row)) << p.x << "," << p.y;
    }
    // Column 30 lies just past the control's right edge.
    EXPECT_EQ(At(30, 10), 0u);  // nothing outside the control
}

TEST_F(NinePatchTest, HoleLeavesTheMiddleOut) {
    // With hole set, only the eight border parts are drawn: the centre stays transparent while the
    // edges and corners still appear.
    Paint({0, 0, 30, 20}, "file='x' corner='2,2,2,2' hole='true'");
    EXPECT_EQ(At(15, 10), 0u);
    EXPECT_EQ(At(15, 0), PartColour(1, 0));
    EXPECT_EQ(At(0, 0), PartColour(0, 0));
}

TEST_F(NinePatchTest, DestPlacesTheImageInsideTheControl) {
    // dest is taken relative to the control's top-left, so 6,3,12,9 inside a control at 10,10
    // covers target pixels 16,13 to 21,18, which is exactly the 6 x 6 image at its own size.
    Paint({10, 10, 40, 30}, "file='x' dest='6,3,12,9'");
    EXPECT_EQ(At(16, 13), PartColour(0, 0));
    EXPECT_EQ(At(21, 18), PartColour(2, 2));
    // This probe and the next two sit one pixel left of, right of and below the dest area.
    EXPECT_EQ(At(15, 13), 0u);
    EXPECT_EQ(At(22, 13), 0u);
    EXPECT_EQ(At(16, 19), 0u);
}

TEST_F(NinePatchTest, FadeScalesTheAlpha) {
    // Cairo stores premultiplied alpha, so the top byte of an opaque pixel faded by 128 should be
    // about 128, allowing one step of rounding either way.
    Paint({0, 0, 6, 6}, "file='x' fade='128'");
    const uint32_t alpha = At(0, 0) >> 24;
    EXPECT_NEAR(alpha, 128u, 1u);
}

TEST_F(NinePatchTest, TiledMiddleRepeatsInsteadOfStretching) {
    // Without corners the whole image is the middle: 6 wide tiled over 12.
    Paint({0, 0, 12, 6}, "file='x' xtiled='true'");
    // When tiled, target x 6 maps back to source x 0 (column part 0) and target x 10 to source x 4
    // (part 2).
    EXPECT_EQ(At(6, 0), PartColour(0, 0));
    EXPECT_EQ(At(10, 0), PartColour(2, 0));
    // This second paint on rows 10-15 has no xtiled, and stretching 6 to 12 maps x 6 to source x
    // 3, which is in the middle column part.
    Paint({0, 10, 12, 16}, "file='x'");
    EXPECT_EQ(At(6, 10), PartColour(1, 0));  // stretched: the middle column lands there
}

// A stretched picture is drawn from a copy made at its size; each paint, a
// clipped repaint and a paint at another size or device scale must still
// show what stretching the picture itself shows.
TEST(StretchedImageTest, PaintsAndRepaintsShowTheStretchedPicture) {
    // A picture with detail in every pixel, so that any other sampling shows.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 37, 23);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            // Red grows with x, green with y and blue with x*y. At x 36, y 22 this gives red 252,
            // green 242 and blue 792 % 256 = 24; red and green stay below 256 because 36*7 and
            // 22*11 do.
            data[y * stride + x] =
                0xFF000000u | static_cast<uint32_t>((x * 7) << 16 | (y * 11) << 8 | (x * y) % 256);
        }
    }
    cairo_surface_mark_dirty(image);

    // Builds an 80 x 60 target at the given device scale, optionally clipped in layout units, and
    // runs the drawing callback. It hands back the surface, which the caller must destroy.
    const auto render = [](double scale, const Rect* clip,
                           const std::function<void(cairo_t*)>& paint) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 60);
        cairo_surface_set_device_scale(target, scale, scale);
        cairo_t* cr = cairo_create(target);
        if (clip) {
            cairo_rectangle(cr, clip->left, clip->top, clip->Width(), clip->Height());
            cairo_clip(cr);
        }
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        return target;
    };
    // What stretching the picture itself into the control gives.
    const auto expected = [&](double scale, const Rect& control, const Rect* clip) {
        // The reference drawing clips to the control, maps the 37 x 23 picture onto it with a
        // plain scale, and pads so that edge pixels are not blended with the transparent outside.
        return render(scale, clip, [&](cairo_t* cr) {
            cairo_rectangle(cr, control.left, control.top, control.Width(), control.Height());
            cairo_clip(cr);
            cairo_translate(cr, control.left, control.top);
            cairo_scale(cr, static_cast<double>(control.Width()) / 37,
                        static_cast<double>(control.Height()) / 23);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
        });
    };
    const auto painted = [&](double scale, const Rect& control, const Rect* clip) {
        return render(scale, clip, [&](cairo_t* cr) {
            // The painted side goes through PaintImage with a bare file name, so there are no
            // corners, dest or tiling, only a plain stretch into the control.
            PaintImage(cr, image, control, ImageAttributes::Parse("x"));
        });
    };
    // Filtering may round differently by where the picture starts; one step
    // of a channel is all that may differ.
    const auto difference = [](cairo_surface_t* a, cairo_surface_t* b) {
        // Compares every byte of the buffers, row padding included; both targets come from render
        // and so share size and stride.
        const int bytes = cairo_image_surface_get_stride(a) * cairo_image_surface_get_height(a);
        const unsigned char* pa = cairo_image_surface_get_data(a);
        const unsigned char* pb = cairo_image_surface_get_data(b);
        int worst = 0;
        // The bytes promote to int before subtracting, so a negative difference is possible and
        // abs gives its size.
        for (int i = 0; i < bytes; ++i) worst = std::max(worst, std::abs(pa[i] - pb[i]));
        // Destroying both surfaces here lets each case pass freshly rendered targets straight in
        // without leaking them.
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
        return worst;
    };

    // A clip that cuts across the control's lower right, for the repaint cases.
    const Rect part{20, 12, 33, 25};
    const struct {
        double scale;
        Rect control;
        const Rect* clip;
    } cases[] = {
        {1, {4, 6, 22, 16}, nullptr},  // half the size
        {1, {4, 6, 22, 16}, &part},    // a repaint of part of it, from the copy
        {1, {0, 0, 74, 46}, nullptr},  // twice the size
        {1, {4, 6, 22, 16}, nullptr},  // the first size again
        {2, {4, 6, 22, 16}, nullptr},  // on a screen with two pixels to the unit
        {2, {4, 6, 22, 16}, &part},
    };
    // The order matters: cases return to an earlier size and repaint a part after a full paint, so
    // anything reused from an earlier call must still match the direct stretch.
    for (const auto& c : cases) {
        const int worst =
            difference(painted(c.scale, c.control, c.clip), expected(c.scale, c.control, c.clip));
        EXPECT_LE(worst, 1) << "scale " << c.scale << ", " << c.control.Width() << "x"
                            << c.control.Height() << (c.clip ? ", clipped" : "");
    }
    cairo_surface_destroy(image);
}

TEST(ImageCacheTest, MaskColourBecomesTransparentAndMissingNamesAreRemembered) {
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source));
    // The first pixel equals the mask value exactly; the second does not and must survive
    // unchanged.
    data[0] = 0xFFFF00FF;
    data[1] = 0xFF123456;
    cairo_surface_mark_dirty(source);
    // The cache resolves names relative to this folder, and the trailing slash is part of the
    // folder string.
    const std::string folder = ::testing::TempDir() + "images/";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(cairo_surface_write_to_png(source, (folder + "m.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(source);

    ImageCache cache;
    cache.SetResourceFolder(folder);
    // Asking with a mask gives a surface in which every pixel equal to the mask has become 0,
    // fully transparent.
    cairo_surface_t* masked = cache.Get("m.png", 0xFFFF00FF);
    ASSERT_NE(masked, nullptr);
    const auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(masked));
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0xFF123456u);
    // The same file without a mask still has the original pixel, so masked and plain loads are
    // kept apart rather than altering one shared surface.
    cairo_surface_t* plain = cache.Get("m.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(plain))[0], 0xFFFF00FFu);

    // Looking up an absent file twice records its name only once in Missing.
    EXPECT_EQ(cache.Get("absent.png"), nullptr);
    EXPECT_EQ(cache.Get("absent.png"), nullptr);
    EXPECT_EQ(cache.Missing().size(), 1u);
}

// A one-colour PNG of w x h pixels in `folder`.
void WritePng(const std::string& path, int w, int h, uint32_t argb) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // Cairo takes straight red, green, blue and alpha in 0..1, so each byte of the ARGB value is
    // split out and divided by 255.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

uint32_t FirstPixel(cairo_surface_t* surface) {
    // Reads the top-left pixel as a native 32-bit ARGB word.
    return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
}

TEST(ImageCacheTest, DoubleDensityNameGoesBeforeTheExtension) {
    const struct {
        const char* name;
        const char* dense;
    } cases[] = {
        {"a.png", "a@2x.png"},
        {"res\\mainWnd\\bg1.png", "res\\mainWnd\\bg1@2x.png"},
        {"res/x.y/frame.0.png", "res/x.y/frame.0@2x.png"},
        {"res\\v1.0\\plain", "res\\v1.0\\plain@2x"},
        {"plain", "plain@2x"},
    };
    // @2x goes before the last dot of the final path part only. Dots in folder names such as x.y
    // or v1.0 are not extensions, and a name with no extension simply gets @2x appended.
    for (const auto& c : cases) EXPECT_EQ(ImageCache::DoubleDensityName(c.name), c.dense);
}

TEST(ImageCacheTest, ScaleTwoTakesTheDenseImageAndFallsBackToThePlainOne) {
    const std::string folder = ::testing::TempDir() + "dense/";
    std::filesystem::create_directories(folder + "res");
    // Each file gets its own colour, so FirstPixel tells which one was loaded.
    WritePng(folder + "res/both.png", 3, 2, 0xFF0000FF);
    WritePng(folder + "res/both@2x.png", 6, 4, 0xFF00FF00);
    WritePng(folder + "res/plain.png", 5, 5, 0xFFFF0000);
    WritePng(folder + "res/dense-only@2x.png", 4, 4, 0xFF00FF00);

    const struct {
        int scale;
        const char* name;
        uint32_t colour;  // 0: no image
        int width;        // in device pixels
        double deviceScale;
    } cases[] = {
        {1, "res\\both.png", 0xFF0000FF, 3, 1}, {2, "res\\both.png", 0xFF00FF00, 6, 2},
        {3, "res\\both.png", 0xFF00FF00, 6, 2}, {2, "res\\plain.png", 0xFFFF0000, 5, 1},
        {1, "res\\dense-only.png", 0, 0, 0},    {2, "res\\dense-only.png", 0xFF00FF00, 4, 2},
        {2, "res\\absent.png", 0, 0, 0},
    };
    // At scale 2 and above the @2x file loads with device scale 2, so its 6 device pixels span 3
    // layout pixels; without one, the plain file loads at device scale 1. At scale 1 a dense-only
    // file is not used, and the name is reported missing.
    for (const auto& c : cases) {
        // A fresh cache per case, so no case sees another's loaded surfaces or missing names.
        ImageCache cache;
        cache.SetResourceFolder(folder);
        cache.SetScale(c.scale);
        cairo_surface_t* image = cache.Get(c.name);
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.scale));
        if (!c.colour) {
            EXPECT_EQ(image, nullptr);
            // Missing holds the name exactly as asked, backslashes included.
            EXPECT_EQ(cache.Missing().count(c.name), 1u);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FirstPixel(image), c.colour);
        EXPECT_EQ(cairo_image_surface_get_width(image), c.width);
        double sx = 0, sy = 0;
        cairo_surface_get_device_scale(image, &sx, &sy);
        EXPECT_EQ(sx, c.deviceScale);
        EXPECT_EQ(sy, c.deviceScale);
        EXPECT_TRUE(cache.Missing().empty());
    }
}

TEST(ImageCacheTest, ScaleChangesAtRunTimeAndMasksApplyToTheDenseImage) {
    const std::string folder = ::testing::TempDir() + "rescale/";
    std::filesystem::create_directories(folder);
    WritePng(folder + "m.png", 2, 2, 0xFFFF00FF);
    WritePng(folder + "m@2x.png", 4, 4, 0xFFFF00FF);
    ImageCache cache;
    cache.SetResourceFolder(folder);
    cairo_surface_t* coarse = cache.Get("m.png");
    // After a load, changing the scale makes the next Get of the same name return the 4 x 4 dense
    // file.
    cache.SetScale(2);
    cairo_surface_t* fine = cache.Get("m.png");
    ASSERT_TRUE(coarse && fine);
    EXPECT_EQ(cairo_image_surface_get_width(fine), 4);
    // The mask applies to the dense pixels too, so the first one becomes 0.
    EXPECT_EQ(FirstPixel(cache.Get("m.png", 0xFFFF00FF)), 0u);
    cache.SetScale(1);
    // Going back to scale 1 gives the very surface loaded first, so earlier loads stay cached
    // across scale changes.
    EXPECT_EQ(cache.Get("m.png"), coarse);
}

// A nine-patch drawn from the dense image onto a dense target: margins and
// "dest" are layout pixels, and the corners keep every device pixel.
TEST(NinePatchDenseTest, MarginsAndDestAreLayoutPixels) {
    // 6 x 6 layout pixels, each of the nine parts 2 x 2 layout (4 x 4 device) pixels.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 12);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    const auto colour = [](int col, int row, int subpixel) {
        return 0xFF000000u | static_cast<uint32_t>((col * 100) << 16 | (row * 100) << 8 | subpixel);
    };
    // Inside each part the device pixels differ, so that an enlarged coarse picture shows.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x)
            data[y * stride + x] = colour(x / 4, y / 4, (x % 4) * 4 + y % 4);
    }
    cairo_surface_mark_dirty(image);
    // Device scale 2 makes the 12 x 12 device pixels a 6 x 6 layout image, so each part is 2 x 2
    // in layout units.
    cairo_surface_set_device_scale(image, 2, 2);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 60);
    // The 80 x 60 device target is 40 x 30 layout units, the control's size.
    cairo_surface_set_device_scale(target, 2, 2);
    cairo_t* cr = cairo_create(target);
    PaintImage(cr, image, {0, 0, 40, 30},
               ImageAttributes::Parse("file='x' dest='4,2,34,22' corner='2,2,2,2'"));
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const auto* out = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(target));
    const int outStride = cairo_image_surface_get_stride(target) / 4;
    const auto at = [&](int x, int y) { return out[y * outStride + x]; };
    // dest 4,2 .. 34,22 is device 8,4 .. 68,44; each corner is its 4 x 4 device pixels unchanged.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Corner pixels keep their exact blue values, so the dense image was drawn one device
            // pixel to one rather than enlarged. The right corners start at device 68 - 4 = 64 and
            // the bottom ones at 44 - 4 = 40.
            EXPECT_EQ(at(8 + x, 4 + y), colour(0, 0, x * 4 + y)) << x << "," << y;
            EXPECT_EQ(at(64 + x, 4 + y), colour(2, 0, x * 4 + y)) << x << "," << y;
            EXPECT_EQ(at(8 + x, 40 + y), colour(0, 2, x * 4 + y)) << x << "," << y;
            EXPECT_EQ(at(64 + x, 40 + y), colour(2, 2, x * 4 + y)) << x << "," << y;
        }
    }
    // The middle stretches between the margins; nothing outside dest.
    EXPECT_EQ(at(38, 24) & 0xFFFF00u, colour(1, 1, 0) & 0xFFFF00u);
    // This probe and the three after it are one device pixel outside each side of dest: left 7,
    // right 68, above 3 and below 44.
    EXPECT_EQ(at(7, 4), 0u);
    EXPECT_EQ(at(68, 4), 0u);
    EXPECT_EQ(at(8, 3), 0u);
    EXPECT_EQ(at(8, 44), 0u);
    cairo_surface_destroy(target);
    cairo_surface_destroy(image);
}

}  // namespace
}  // namespace skinui
