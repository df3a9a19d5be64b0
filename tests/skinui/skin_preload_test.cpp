#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include "skinui/image_cache.h"
#include "skinui/predecoded_pictures.h"
#include "skinui/skin_archive.h"
#include "skinui/skin_preload.h"

namespace skinui {
namespace {

// The window looks the archive up while the preload thread may still unpack
// it: both get the one archive, opened once.
TEST(SkinPreloadTest, TheWindowGetsTheArchiveThePreloadUnpacks) {
    SkinPreload preload("ZIPRES", 147);
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    EXPECT_NE(archive->Find("mainWnd.xml"), nullptr);
    preload.EnvironmentSettled();
    EXPECT_EQ(SkinArchive::SharedOpenCount(), 1);
}

// A program that leaves before GTK has started (no display) never settles
// the environment; the preload must not keep it waiting.
TEST(SkinPreloadTest, EndsWithoutTheEnvironmentSettled) {
    { SkinPreload preload("ZIPRES", 147); }
    { SkinPreload preload("ZIPRES", 999); }  // no such package: nothing to unpack
    EXPECT_NE(SkinArchive::Shared("ZIPRES", 147), nullptr);
}

// While a start-up thread unpacks the package, the window already gets it:
// an entry unpacked is found at once, one further on is waited for, and a
// name the package lacks is known missing once the whole is unpacked.
TEST(SkinPreloadTest, EntriesAreHandedOutWhileThePackageIsUnpacked) {
    const std::string lastFrame = "res\\mainWnd\\installBtnAnimate\\62.png";
    std::optional<SharedSkinArchiveFill> fill(std::in_place, "ZIPRES", 147);
    fill->UnpackUntil({"mainWnd.xml"});
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive, fill->Archive());
    EXPECT_NE(archive->Find("MAINWND.XML"), nullptr);

    std::promise<std::pair<bool, bool>> found;
    std::thread window([&] {
        found.set_value({archive->Find(lastFrame) != nullptr,
                         archive->Find("res\\no-such-picture.png") != nullptr});
    });
    auto result = found.get_future();
    // Nothing further is unpacked, so the window's look-up cannot end yet.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    fill.reset();  // unpacks the rest
    window.join();
    EXPECT_EQ(result.get(), std::make_pair(true, false));
    EXPECT_EQ(archive->EntryCount(), 124u);
    EXPECT_EQ(SkinArchive::SharedOpenCount(), 1);
}

bool SamePixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int height = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    return cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
           height == cairo_image_surface_get_height(b) &&
           stride == cairo_image_surface_get_stride(b) &&
           std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<size_t>(stride) * height) == 0;
}

// A picture decoded ahead on another thread is the one the window's image
// cache gets, under any spelling of its name, and it is handed over once: a
// second cache (here with a mask, which changes the pixels) decodes its own.
TEST(SkinPreloadTest, APictureDecodedAheadIsHandedOverOnce) {
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    const auto* bytes = archive->Find("res/mainWnd/bg1.png");
    ASSERT_NE(bytes, nullptr);
    cairo_surface_t* expected = ImageCache::DecodePng(bytes->data(), bytes->size());
    ASSERT_NE(expected, nullptr);

    predecoded_pictures::Expect({"res\\mainWnd\\bg1.png"});
    std::thread([archive] { predecoded_pictures::DecodeExpected(archive); }).join();
    {
        ImageCache cache;
        cache.SetArchive(archive);
        cairo_surface_t* taken = cache.Get("RES/mainWnd/bg1.png");
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(SamePixels(taken, expected));
        EXPECT_EQ(predecoded_pictures::Take("res\\mainWnd\\bg1.png", archive), nullptr);

        ImageCache second;
        second.SetArchive(archive);
        cairo_surface_t* masked = second.Get("res\\mainWnd\\bg1.png", 0xFFFFFF);
        ASSERT_NE(masked, nullptr);
        EXPECT_NE(masked, taken);
    }
    predecoded_pictures::Discard();
    cairo_surface_destroy(expected);
}

// A picture the window asks for before the start-up thread has begun it is
// the window's to decode; that thread then leaves it alone.
TEST(SkinPreloadTest, APictureNotBegunIsLeftToTheWindow) {
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    predecoded_pictures::Expect({"res\\mainWnd\\bg1.png"});
    EXPECT_EQ(predecoded_pictures::Take("res\\mainWnd\\bg1.png", archive), nullptr);
    std::thread([archive] { predecoded_pictures::DecodeExpected(archive); }).join();
    EXPECT_EQ(predecoded_pictures::Take("res\\mainWnd\\bg1.png", archive), nullptr);
    predecoded_pictures::Discard();
}

// Names the preload cannot serve never keep the window waiting: one the
// archive lacks, one decoded from another archive (here none: the package
// does not exist), and any name once the preload has ended.
TEST(SkinPreloadTest, PicturesItCannotServeAreDecodedByTheWindow) {
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    ASSERT_NE(archive, nullptr);
    {
        SkinPreload preload("ZIPRES", 147, {"res\\no-such-picture.png"});
        EXPECT_EQ(predecoded_pictures::Take("res\\no-such-picture.png", archive), nullptr);
    }
    {
        SkinPreload preload("ZIPRES", 999, {"res\\mainWnd\\bg1.png"});
        EXPECT_EQ(predecoded_pictures::Take("res\\mainWnd\\bg1.png", archive), nullptr);
    }
    { SkinPreload preload("ZIPRES", 147, {"res\\mainWnd\\bg1.png"}); }
    EXPECT_EQ(predecoded_pictures::Take("res\\mainWnd\\bg1.png", archive), nullptr);
    ImageCache cache;
    cache.SetArchive(archive);
    EXPECT_NE(cache.Get("res\\mainWnd\\bg1.png"), nullptr);
}

}  // namespace
}  // namespace skinui
