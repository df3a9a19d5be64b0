#include <gtest/gtest.h>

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

}  // namespace
}  // namespace skinui
