#pragma once

#include <glib-object.h>

namespace skinui {

// The accessible object of a skinned GTK window (ATK): a frame, or for a
// dialog an alert named by its heading and described by its message. Its
// children are the window's windowless controls (gtk_control_accessible.h), in
// layout order; controls on pages that do not show are there without the
// "showing" state. After each repaint it compares what it last told assistive
// technologies with the controls and reports what changed: names, states,
// values, text, and the texts that came into view as an announcement.
GType WindowAccessibleType();

}  // namespace skinui
