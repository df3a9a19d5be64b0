/*
 * Checks that LoadLanguage reads language.json out of a real 7z skin archive into the process-wide
 * text table, and that GetLanguageText reads the texts back. Skin builds each archive with the 7zz
 * tool from named files. The fixture empties the table first, because every load writes into the
 * one shared instance. The tests cover the returned language number, texts a language lacks, and
 * skins whose texts are missing, empty or over the size limit; those load nothing and return 0.
 */
#include "ui/language_loader.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/localisation.h"
#include "skinui/skin_archive.h"
#include "skinui/text_table.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// A skin archive made by 7-Zip from files of the given names and contents.
std::unique_ptr<skinui::SkinArchive> Skin(
    const std::vector<std::pair<std::string, std::string>>& files) {
    // Each archive gets a fresh folder, so the files of one skin never end up in another.
    const fs::path folder = testsupport::NewFolder("skin");
    std::vector<std::string> argv = {"7zz", "a", "-t7z", (folder / "skin.7z").string()};
    for (const auto& [name, contents] : files) {
        testsupport::WriteFile(folder / name, contents);
        argv.push_back((folder / name).string());
    }
    const auto result = testsupport::RunProcess(argv);
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Callers then assert that the archive is not null.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = testsupport::ReadFile(folder / "skin.7z");
    return skinui::SkinArchive::Open(
        {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// Id 104 has no zh-TW entry, which gives the empty-text case below.
constexpr const char* kTexts = R"([
    {"id": 7, "de-DE": "Jetzt installieren", "zh-TW": "立即安裝"},
    {"id": 104, "de-DE": "Zu wenig Speicherplatz"}
])";

// The text table belongs to the process; each test starts with it empty.
class LanguageLoaderTest : public testing::Test {
protected:
    void SetUp() override { skinui::TextTable::Instance().Clear(); }
};

TEST_F(LanguageLoaderTest, LoadsTheChosenLanguageIntoTheTextTable) {
    const auto skin = Skin({{"language.json", kTexts}});
    ASSERT_NE(skin, nullptr);
    // Number 5 selects the de-DE texts here and is returned as given.
    EXPECT_EQ(LoadLanguage(skin.get(), 5, ""), 5);
    EXPECT_EQ(GetLanguageText(7), "Jetzt installieren");
    EXPECT_EQ(GetLanguageText(104), "Zu wenig Speicherplatz");
    // An id the file lacks gives nullopt, unlike an id that is present but has no text for the
    // language.
    EXPECT_EQ(GetLanguageText(8), std::nullopt);

    // The installed product's code picks the language; a text it lacks is empty.
    EXPECT_EQ(LoadLanguage(skin.get(), 0, "zh-TW"), 2);
    EXPECT_EQ(GetLanguageText(7), "立即安裝");
    EXPECT_EQ(GetLanguageText(104), "");
}

TEST_F(LanguageLoaderTest, ASkinWithoutUsableTextsLoadsNothing) {
    const auto without = Skin({{"mainWnd.xml", "<Window/>"}});
    const auto empty = Skin({{"language.json", ""}});
    // The file is valid JSON, but a full kLanguageFileLimit of x characters plus the JSON around
    // them makes it longer than the limit.
    const auto huge = Skin({{"language.json", R"([{"id": 7, "de-DE": ")" +
                                                  std::string(kLanguageFileLimit, 'x') + "\"}]"}});
    for (const skinui::SkinArchive* skin : {without.get(), empty.get(), huge.get()}) {
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(LoadLanguage(skin, 5, "zh-TW"), 0);
        // Nothing partial is loaded either: id 7 stays absent.
        EXPECT_EQ(GetLanguageText(7), std::nullopt);
    }
    // A null skin is accepted and loads nothing.
    EXPECT_EQ(LoadLanguage(nullptr, 5, ""), 0);
}

}  // namespace
