#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The languages the installer can show and hand to the product's package. A
// language is known by its index in the table (the "-language" option, the
// window's language list) and by its code ("en-US", "zh-CN", ...).

inline constexpr size_t kLanguageCount = 14;
// A "language.json" larger than this is ignored.
inline constexpr size_t kLanguageFileLimit = 4194304;

const std::array<std::string_view, kLanguageCount>& LanguageTable();

// The code at an index; empty outside the table.
std::string LanguageCodeOf(int index);

// The index of a Windows language identifier: 1036 (French) is 6 ("fr-FR");
// identifiers without a language of their own, 2052 included, are 0.
int LanguageIndexForLanguageId(uint16_t languageId);

// The index for the user's display language.
int DefaultLanguageIndex();

// The numbered texts of one language, as read from "language.json".
struct LanguageTexts {
    int index = 0;        // the language actually used
    bool parsed = false;  // false: the file was not JSON, and no text was read
    std::vector<std::pair<int, std::string>> texts;  // (id, text) in the file's order
};

// Reads one language's texts from the bytes of "language.json". A code that
// is in the table picks its language; with an empty code an index outside the
// table becomes 0. The root's entries (array elements or object members) are
// objects with an integer "id" and one text per language code; missing
// members read as 0 and as empty text, and so does text that is not UTF-8.
// Entries of another shape are skipped.
LanguageTexts ReadLanguageTexts(std::string_view json, int index, std::string_view code);

// The language code an installed product recorded in its folder's
// "config.ini" (section "Install", key "Language", "en-US" when the key is
// missing); empty when the folder has no "config.ini".
std::string ReadInstalledLanguageCode(const std::string& installDir);
