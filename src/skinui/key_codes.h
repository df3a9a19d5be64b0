#pragma once

namespace skinui {

// Key values in key-down messages (X11 key symbols, as GDK delivers them).
inline constexpr unsigned kKeyEscape = 0xff1b;
inline constexpr unsigned kKeyBackSpace = 0xff08;
inline constexpr unsigned kKeyReturn = 0xff0d;
inline constexpr unsigned kKeyKeypadEnter = 0xff8d;
inline constexpr unsigned kKeySpace = 0x20;
inline constexpr unsigned kKeyTab = 0xff09;
// Shift+Tab.
inline constexpr unsigned kKeyBackTab = 0xfe20;
inline constexpr unsigned kKeyArrowUp = 0xff52;
inline constexpr unsigned kKeyArrowDown = 0xff54;

// Whether a key activates the control with the focus, as a click would.
inline constexpr bool IsActivationKey(unsigned key) {
    return key == kKeyReturn || key == kKeyKeypadEnter || key == kKeySpace;
}

}  // namespace skinui
