#pragma once

#include <gtk/gtk.h>

namespace skinui {

class WindowBase;

// The GTK window class behind skinned windows: a GtkWindow that knows the
// skinned window it shows, so that its accessible object (gtk_window_accessible.h)
// can expose the windowless controls inside it.
GtkWidget* NewSkinGtkWindow(WindowBase& window);
// The skinned window a GTK window of that class shows; nullptr for other
// widgets and once the GTK window is destroyed.
WindowBase* SkinWindowOf(GtkWidget* widget);

}  // namespace skinui
