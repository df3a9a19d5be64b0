/*
 * Checks how the display language is chosen and how its texts are loaded. A locale becomes a
 * Windows language identifier, and the identifier picks an index into the language table. That
 * index, or a language code, then selects which strings ReadLanguageTexts takes from a JSON array.
 * The Linux locale-variable order and reading the installed language from config.ini are covered
 * too.
 */
#include "app/localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display_language.h"
#include "support/environment.h"
#include "support/test_folder.h"

namespace {

TEST(LocalisationTest, LocalesBecomeWindowsLanguageIdentifiers) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"fr_FR.UTF-8", 1036}, {"zh_CN.UTF-8", 2052}, {"zh_TW", 1028},      {"pt_PT", 2070},
        {"pt_BR.utf8", 1046},  {"es_AR", 11274},      {"nl_BE@euro", 2067}, {"de", 1031},
        {"en_GB", 2057},       {"C", 1033},           {"POSIX", 1033},      {"", 1033},
        {"xx_YY", 1033},       {"fr_XX", 1036},
    };
    // Encoding and @modifier suffixes are ignored. A bare language or an unknown territory takes
    // the language's default identifier, so fr_XX gives 1036, while C, POSIX, empty and unknown
    // locales give 1033.
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(platform::LanguageIdForLocale(locale), id) << locale;
}

TEST(LocalisationTest, LanguageIdentifiersPickTheirIndex) {
    const std::pair<uint16_t, int> cases[] = {
        {1033, 0}, {1036, 6},  {2052, 0},  {2070, 0},  {1046, 8},  {1028, 2}, {1034, 7},
        {3082, 7}, {20490, 7}, {21514, 0}, {2067, 12}, {1040, 13}, {1049, 0},
    };
    // Several identifiers share index 7, and unmatched ones such as 21514 and 1049 fall back to 0.
    // LanguageCodeOf returns an empty string for any index outside the table.
    for (const auto& [id, index] : cases) EXPECT_EQ(LanguageIndexForLanguageId(id), index) << id;
    EXPECT_EQ(LanguageCodeOf(6), "fr-FR");
    EXPECT_EQ(LanguageCodeOf(14), "");
    EXPECT_EQ(LanguageCodeOf(-1), "");
}

// The locale variables are Linux's source of the display language; Windows
// asks GetUserDefaultUILanguage.
#ifndef _WIN32
TEST(LocalisationTest, TheDefaultFollowsLcAllThenLcMessagesThenLang) {
    testsupport::UnsetVariable("LC_ALL");
    testsupport::UnsetVariable("LC_MESSAGES");
    testsupport::SetVariable("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(DefaultLanguageIndex(), 6);
    testsupport::SetVariable("LC_MESSAGES", "de_DE.UTF-8");
    EXPECT_EQ(DefaultLanguageIndex(), 5);
    testsupport::SetVariable("LC_ALL", "it_IT.UTF-8");
    EXPECT_EQ(DefaultLanguageIndex(), 13);
    // An empty LC_ALL is passed over, so LC_MESSAGES decides again.
    testsupport::SetVariable("LC_ALL", "");  // empty counts as unset
    EXPECT_EQ(DefaultLanguageIndex(), 5);
}
#endif

TEST(LocalisationTest, ReadsOneLanguagesTexts) {
    const std::string json = R"([
        {"id": 7, "de-DE": "Jetzt installieren", "en-US": "Install now"},
        {"id": 8, "en-US": "Back"},
        {"group": {"id": 9, "de-DE": "Weiter"}},
        {"id": "10", "de-DE": "wrong id type"},
        {"id": 11, "de-DE": 5},
        "not an entry",
        {"id": 12, "de-DE": "\u00e4"}
    ])";
    const LanguageTexts german = ReadLanguageTexts(json, 5, "");
    EXPECT_TRUE(german.parsed);
    EXPECT_EQ(german.index, 5);
    const std::vector<std::pair<int, std::string>> expected = {
        {7, "Jetzt installieren"}, {8, ""}, {9, "Weiter"}, {12, "ä"}};
    EXPECT_EQ(german.texts, expected);

    // A known code wins over the index; an unknown one leaves the index.
    EXPECT_EQ(ReadLanguageTexts(json, 5, "en-US").texts.front().second, "Install now");
    // Codes match case-sensitively, so en-us is unknown and index 5 stays.
    EXPECT_EQ(ReadLanguageTexts(json, 5, "en-us").index, 5);
    // An index past the table is reported as 0, and with an unknown code nothing is read.
    EXPECT_EQ(ReadLanguageTexts(json, 99, "").index, 0);
    EXPECT_TRUE(ReadLanguageTexts(json, 99, "xx-XX").texts.empty());
}

TEST(LocalisationTest, MalformedFilesLoadNothing) {
    const LanguageTexts broken = ReadLanguageTexts(R"([{"id": 7, "zh-TW": "x")", 0, "zh-TW");
    EXPECT_FALSE(broken.parsed);
    // The known code still sets the index to 2 even though parsing failed.
    EXPECT_EQ(broken.index, 2);
    EXPECT_TRUE(broken.texts.empty());
    // Text that is not UTF-8 reads as empty.
    const LanguageTexts latin1 = ReadLanguageTexts("[{\"id\": 1, \"en-US\": \"caf\xE9\"}]", 0, "");
    ASSERT_EQ(latin1.texts.size(), 1u);
    EXPECT_EQ(latin1.texts[0].second, "");
}

TEST(LocalisationTest, TheInstalledLanguageComesFromConfigIni) {
    const auto folder = testsupport::NewFolder("installed");
    EXPECT_EQ(ReadInstalledLanguageCode(folder.string()), "");
    testsupport::WriteFile(folder / "config.ini", "[Install]\nLanguage=zh-TW\n");
    EXPECT_EQ(ReadInstalledLanguageCode(folder.string()), "zh-TW");
    testsupport::WriteFile(folder / "config.ini", "[Install]\nOther=1\n");
    // A config.ini without a Language key gives en-US, while no file at all gives an empty string.
    EXPECT_EQ(ReadInstalledLanguageCode(folder.string()), "en-US");
}

}  // namespace
