/*
 * Bridges the skin's language file and the framework's shared text table. LoadLanguage parses the
 * file's bytes and stores each id and text in the table, and the two lookups read them back, one
 * of them falling back to a built-in string. This code clears nothing, so a later load only
 * replaces the ids it sets.
 */
#include "ui/language_loader.h"

#include "app/debug_log.h"
#include "app/localisation.h"
#include "skinui/skin_archive.h"
#include "skinui/text_table.h"

int LoadLanguage(const skinui::SkinArchive* archive, int index, std::string_view code) {
    const std::vector<unsigned char>* file = archive ? archive->Find("language.json") : nullptr;
    // A missing archive, or a missing, empty or oversized file, returns index 0 and loads nothing.
    if (file == nullptr || file->empty() || file->size() > kLanguageFileLimit) return 0;
    const LanguageTexts loaded = ReadLanguageTexts(
        std::string_view(reinterpret_cast<const char*>(file->data()), file->size()), index, code);
    // Unparsable JSON is only logged; any texts returned are still stored and the returned index
    // is used.
    if (!loaded.parsed) DEBUG_LOG("language.json is not JSON; no text loaded");
    for (const auto& [id, text] : loaded.texts) skinui::TextTable::Instance().Set(id, text);
    return loaded.index;
}

std::string LanguageTextOr(int id, std::string_view builtIn) {
    std::string text;
    // An empty stored text counts as missing here, unlike in GetLanguageText, which returns it.
    if (!skinui::TextTable::Instance().Get(id, text) || text.empty()) return std::string(builtIn);
    return text;
}

std::optional<std::string> GetLanguageText(int id) {
    std::string text;
    if (!skinui::TextTable::Instance().Get(id, text)) return std::nullopt;
    return text;
}
