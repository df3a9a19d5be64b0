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
