#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skinui {
class SkinArchive;
}

// Loads one language's numbered texts from the skin's "language.json" into
// the framework's text table, where they replace the tokens "%{n}" of the
// layouts. The code, when it is in the language table, picks the language;
// else the index does. Returns the index used: 0, with nothing loaded, when
// the skin has no "language.json" or it is empty or larger than 4 MiB.
int LoadLanguage(const skinui::SkinArchive* archive, int index, std::string_view code);

// The current language's text with this id; nothing when none was loaded.
std::optional<std::string> GetLanguageText(int id);

// The numbered texts the program shows itself (the layouts name theirs as
// tokens). A skin without "language.json" has none of them.
enum LanguageTextId : int {
    kLowDiskSpaceTextId = 104,
    kWaitProgressTextId = 105,     // a progress format: "%d" the percentage, "%%" a per cent sign
    kPatientProgressTextId = 106,  // the same, after the first minute
    kResetProgressTextId = 107,
    kInstallFailedTextId = 108,
    kPoorNetworkTextId = 109,
    kMessageCaptionTextId = 110,
    kNoticeCaptionTextId = 111,
    kProductRunningTextId = 112,
    kInvalidFolderTextId = 113,
};

// The current language's text with this id, or builtIn when it has none or
// an empty one.
std::string LanguageTextOr(int id, std::string_view builtIn);
