/*
 * Maps between language indices, codes and language identifiers, and reads one language's texts
 * from a language.json document with jsoncpp. The table's order fixes the indices, so reordering
 * it changes what "-language=N" and the window's list mean. ReadLanguageTexts settles the index
 * first. It then walks the root and any nested groups, collecting (id, text) pairs for that
 * index's code.
 */
#include "app/localisation.h"

#include <json/json.h>

#include <memory>

#include "platform/display_language.h"
#include "platform/file_system.h"
#include "platform/profile_ini.h"
#include "platform/utf8.h"

namespace {

constexpr std::array<std::string_view, kLanguageCount> kLanguageTable = {
    "en-US", "zh-CN", "zh-TW", "id-ID", "tr-TR", "de-DE", "fr-FR",
    "es-ES", "pt-PT", "ja-JP", "ko-KR", "pl-PL", "nl-NL", "it-IT",
};

// The comparison is exact and case-sensitive; an unknown code gives -1.
int IndexOfCode(std::string_view code) {
    for (size_t i = 0; i < kLanguageTable.size(); ++i) {
        if (kLanguageTable[i] == code) return static_cast<int>(i);
    }
    return -1;
}

// Example: 3082 is 0x0C0A. Its low ten bits are 0x0A and its high bits are 3, so it counts as
// Spanish and maps to index 7, "es-ES".
bool IsSpanish(uint16_t id) {
    // Spanish of every country: primary language 0x0A, sublanguages 1 to 20.
    return (id & 0x3FF) == 0x0A && (id >> 10) >= 1 && (id >> 10) <= 20;
}

constexpr int kDeepestGroup = 16;

// An object all of whose members are objects groups entries.
bool IsGroup(const Json::Value& value) {
    // An empty object is no group, so ReadEntries reads it as an entry with id 0 and empty text.
    if (!value.isObject() || value.empty()) return false;
    for (const Json::Value& member : value) {
        if (!member.isObject()) return false;
    }
    return true;
}

// One entry; false when it has another shape.
bool ReadEntry(const Json::Value& entry, const std::string& code, int& id, std::string& text) {
    if (!entry.isObject()) return false;
    const Json::Value& idValue = entry["id"];
    const Json::Value& textValue = entry[code];
    // An id that is not an integer (a string, or a fraction such as 1.5), or a text that is not a
    // string, rejects the whole entry.
    if (!(idValue.isNull() || idValue.isInt()) || !(textValue.isNull() || textValue.isString())) {
        return false;
    }
    id = idValue.isNull() ? 0 : idValue.asInt();
    text = textValue.isNull() ? std::string() : textValue.asString();
    // Invalid UTF-8 empties only the text; the entry is still kept with its id.
    if (!platform::IsValidUtf8(text)) text.clear();
    return true;
}

void ReadEntries(const Json::Value& group, const std::string& code, int depth,
                 std::vector<std::pair<int, std::string>>& texts) {
    for (const Json::Value& entry : group) {
        // An object whose members are all objects counts as a group. So to be read as an entry, an
        // object needs at least one member that is not an object.
        if (IsGroup(entry)) {
            // A group nested deeper than kDeepestGroup levels is skipped with everything it holds,
            // which bounds the recursion depth.
            if (depth < kDeepestGroup) ReadEntries(entry, code, depth + 1, texts);
            continue;
        }
        int id = 0;
        std::string text;
        if (ReadEntry(entry, code, id, text)) texts.emplace_back(id, std::move(text));
    }
}

}  // namespace

const std::array<std::string_view, kLanguageCount>& LanguageTable() {
    return kLanguageTable;
}

std::string LanguageCodeOf(int index) {
    if (index < 0 || index >= static_cast<int>(kLanguageTable.size())) return {};
    return std::string(kLanguageTable[static_cast<size_t>(index)]);
}

int LanguageIndexForLanguageId(uint16_t languageId) {
    // Spanish is tested before the switch so that every country variant reaches index 7, not just
    // one identifier.
    if (IsSpanish(languageId)) return 7;
    switch (languageId) {
        case 1033:
            return 0;
        case 1028:
            return 2;
        case 1057:
            return 3;
        case 1055:
            return 4;
        case 1031:
            return 5;
        case 1036:
            return 6;
        case 1046:
            return 8;
        case 1041:
            return 9;
        case 1042:
            return 10;
        case 1045:
            return 11;
        // Both identifiers map to 12, "nl-NL".
        case 1043:
        case 2067:
            return 12;
        case 1040:
            return 13;
        default:
            return 0;
    }
}

int DefaultLanguageIndex() {
    return LanguageIndexForLanguageId(platform::UserDefaultUILanguage());
}

LanguageTexts ReadLanguageTexts(std::string_view json, int index, std::string_view code) {
    LanguageTexts result;
    // A known code wins over the index. An unknown non-empty code keeps the given index unchecked,
    // so "xx-XX" with index 3 still reads the "id-ID" texts.
    if (!code.empty()) {
        const int found = IndexOfCode(code);
        if (found >= 0) index = found;
    } else if (index < 0 || index >= static_cast<int>(kLanguageCount)) {
        index = 0;
    }
    result.index = index;

    Json::Value root;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // Bytes that jsoncpp cannot parse return with parsed false. A scalar root returns with parsed
    // true but no texts.
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors)) return result;
    result.parsed = true;
    if (!root.isArray() && !root.isObject()) return result;

    // An index outside the table (a code that is not there) reads no texts.
    const std::string member = LanguageCodeOf(index);
    if (!member.empty()) ReadEntries(root, member, 0, result.texts);
    return result;
}

std::string ReadInstalledLanguageCode(const std::string& installDir) {
    // installDir gets one separator added, so a trailing separator on it gives a doubled one in
    // the path.
    const std::string file = installDir + platform::kPathSeparator + "config.ini";
    if (!platform::PathExists(file)) return {};
    return platform::GetProfileString(file, "Install", "Language", "en-US");
}
