/*
 * Simulates one key stroke through XTest on GDK's X display. When asked, Shift goes down first and
 * up last, around the key's press and release, and XSync makes the server receive the events
 * before the call returns.
 */
#include "x_keys.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace testsupport {

void PressKey(unsigned keysym, bool shift) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const KeyCode key = XKeysymToKeycode(display, keysym);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    XSync(display, False);
}

}  // namespace testsupport
