#pragma once

#include <X11/keysym.h>

namespace testsupport {

// Presses and releases a key on the X server GDK talks to, through XTest, as
// a keyboard would: the server sends it to the window with the input focus.
// With `shift`, Shift is held meanwhile.
void PressKey(unsigned keysym, bool shift = false);

}  // namespace testsupport
