/*
 * Checks the skin package embedded as resource ZIPRES 147. SkinArchive opens it once per process
 * through Shared and looks up entries by name regardless of letter case and separator direction,
 * while SkinArchiveReader walks the entries in stored order. Open refuses input that is not a
 * whole 7z archive and entries above a size cap. The cap test packs its own archives with the 7zz
 * tool, so that tool must be runnable.
 */
#include "skinui/skin_archive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/embedded_resources.h"
#include "skinui/skin_archive_reader.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace skinui {
namespace {

// Returns the process-wide archive and marks the calling test failed if it could not be opened.
const SkinArchive& Shipped() {
    const SkinArchive* archive = SkinArchive::Shared("ZIPRES", 147);
    EXPECT_NE(archive, nullptr);
    return *archive;
}

TEST(SkinArchiveTest, ShippedPackageHoldsTheSixLayoutsAndTheirImages) {
    // 124 entries in all. Animation frames are numbered 0 to 62, so frame 62 exists and 63 does
    // not.
    EXPECT_EQ(Shipped().EntryCount(), 124u);
    for (const char* layout : {"mainWnd.xml", "MessageBox1Wnd.xml", "MessageBox2Wnd.xml",
                               "exitTipWnd.xml", "NetworkTipWnd.xml", "InstalledPathTipWnd.xml"}) {
        EXPECT_NE(Shipped().Find(layout), nullptr) << layout;
    }
    EXPECT_NE(Shipped().Find("res/mainWnd/installBtnAnimate/62.png"), nullptr);
    EXPECT_EQ(Shipped().Find("res/mainWnd/installBtnAnimate/63.png"), nullptr);
    EXPECT_EQ(Shipped().Find("language.json"), nullptr);
}

// In the one solid block an entry is readable only after all before it, and
// the window starts with what is unpacked first: the layouts, then the
// pictures, and the 63 frames the installing page plays only at the end.
TEST(SkinArchiveTest, ShippedPackageStoresTheAnimationLast) {
    SkinArchiveReader reader(platform::FindResource("ZIPRES", 147));
    ASSERT_TRUE(reader.Opened());
    std::vector<std::string> names;
    std::string name;
    std::vector<unsigned char> data;
    while (reader.Next(name, data) == SkinArchiveReader::Step::kFile) names.push_back(name);
    ASSERT_EQ(names.size(), 124u);
    const auto isFrame = [](const std::string& n) {
        return n.starts_with("res/mainWnd/installBtnAnimate/");
    };
    const auto isLayout = [](const std::string& n) { return n.ends_with(".xml"); };
    const auto firstFrame = std::find_if(names.begin(), names.end(), isFrame);
    // Everything from the first frame to the end is a frame, and there are 63 of them, so the
    // frames form one run at the very end.
    EXPECT_EQ(names.end() - firstFrame, 63);
    EXPECT_TRUE(std::all_of(firstFrame, names.end(), isFrame));
    // The first six entries are layouts, and the count below shows no layout appears later.
    EXPECT_TRUE(std::all_of(names.begin(), names.begin() + 6, isLayout));
    EXPECT_EQ(std::count_if(names.begin(), names.end(), isLayout), 6);
}

TEST(SkinArchiveTest, NamesIgnoreLetterCaseAndSeparatorDirection) {
    const struct {
        const char* asked;
        const char* stored;
    } cases[] = {
        {"MainWnd.xml", "mainWnd.xml"},
        {"ExitTipWnd.xml", "exitTipWnd.xml"},
        {"res\\mainWnd\\bg1.png", "res/mainWnd/bg1.png"},
        {"RES\\MAINWND/BG1.PNG", "res/mainWnd/bg1.png"},
        {"res\\messageboxwnd\\ICOWARN.png", "res/MessageBoxWnd/icoWarn.png"},
    };
    for (const auto& c : cases) {
        const auto* asked = Shipped().Find(c.asked);
        ASSERT_NE(asked, nullptr) << c.asked;
        // Both spellings resolve to the same entry pointer, not merely equal data.
        EXPECT_EQ(asked, Shipped().Find(c.stored)) << c.asked;
    }
    EXPECT_EQ(Shipped().Find("res/mainWnd/bg5.png"), nullptr);
    // A prefix of a stored name does not match.
    EXPECT_EQ(Shipped().Find("mainWnd.xm"), nullptr);
}

TEST(SkinArchiveTest, OpenedOncePerProcess) {
    const SkinArchive* first = SkinArchive::Shared("ZIPRES", 147);
    // The resource type is matched regardless of case and gives the same archive.
    const SkinArchive* second = SkinArchive::Shared("zipres", 147);
    EXPECT_EQ(first, second);
    // The count covers the whole test process, so earlier tests that called Shared must not have
    // opened it again.
    EXPECT_EQ(SkinArchive::SharedOpenCount(), 1);
}

TEST(SkinArchiveTest, BytesThatAreNotAnArchiveAreRefused) {
    const std::string junk = "not a 7z archive at all";
    EXPECT_EQ(SkinArchive::Open({reinterpret_cast<const unsigned char*>(junk.data()), junk.size()}),
              nullptr);
    EXPECT_EQ(SkinArchive::Open({}), nullptr);
    // A cut archive is damaged, not half-read.
    const auto whole = platform::FindResource("ZIPRES", 147);
    ASSERT_FALSE(whole.empty());
    // The first half of the archive's bytes is refused outright.
    EXPECT_EQ(SkinArchive::Open(whole.first(whole.size() / 2)), nullptr);
}

// A 7z archive holding one file of `size` zero bytes, packed by 7zz.
std::string PackedZeros(size_t size) {
    const auto folder = testsupport::NewFolder("packed");
    testsupport::WriteFile(folder / "big.png", std::string(size, '\0'));
    // -t7z picks the 7z format, and -bd and -bso0 turn off the progress display and normal output,
    // so result.err is left for errors.
    const auto result =
        testsupport::RunProcess({"7zz", "a", "-bd", "-bso0", "-t7z", (folder / "skin.7z").string(),
                                 (folder / "big.png").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return testsupport::ReadFile(folder / "skin.7z");
}

// Sizes come from the archive: an entry far larger than any skin picture is
// damage, and is refused before anything of its size is allocated.
TEST(SkinArchiveTest, EntriesBeyondTheSizeCapAreRefused) {
    const struct {
        size_t size;
        bool opens;
    } cases[] = {{1024 * 1024, true}, {17 * 1024 * 1024, false}};
    // 1 MiB opens and 17 MiB is refused, so the cap lies between them. Zero bytes pack small, so
    // the archive stays tiny while the entry size it states is large.
    for (const auto& c : cases) {
        const std::string bytes = PackedZeros(c.size);
        const auto archive =
            SkinArchive::Open({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
        EXPECT_EQ(archive != nullptr, c.opens) << c.size;
        if (archive) {
            // The found entry's size equals the number of bytes packed.
            EXPECT_EQ(archive->Find("big.png")->size(), c.size);
        }
    }
}

}  // namespace
}  // namespace skinui
