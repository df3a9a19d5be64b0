#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The user's display language as a Windows language identifier (1033 for
// English (United States), 2052 for Chinese (Simplified), ...). Here it comes
// from the locale: LC_ALL, else LC_MESSAGES, else LANG.
uint16_t UserDefaultUILanguage();

// The Windows language identifier of a POSIX locale name such as "fr_FR",
// "pt_BR.UTF-8" or "de"; 1033 for "C", "POSIX", an empty name and languages
// this table does not know.
uint16_t LanguageIdForLocale(std::string_view locale);

}  // namespace platform
