/*
 * Returns the user's Windows UI language identifier as a 16-bit value.
 */
#include "platform/display_language.h"

#include <windows.h>

namespace platform {

uint16_t UserDefaultUILanguage() {
    return static_cast<uint16_t>(::GetUserDefaultUILanguage());
}

}  // namespace platform
