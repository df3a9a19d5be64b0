#include "platform/display_language.h"

#include <cstdlib>

namespace platform {

uint16_t UserDefaultUILanguage() {
    // The variables in the order the C library weighs them for messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return LanguageIdForLocale(value);
    }
    return LanguageIdForLocale("");
}

}  // namespace platform
