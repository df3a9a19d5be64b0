/*
 * Registers a GtkWindow subclass whose instances carry a pointer to the skinned window they show,
 * and gives the class the skinned accessible type. NewSkinGtkWindow sets the pointer right after
 * construction, and the destroy handler clears it. So SkinWindowOf returns nullptr after destroy
 * and for every widget of another type.
 */
#include "skinui/gtk_skin_window.h"

#include "skinui/gtk_window_accessible.h"

namespace {

struct SkinuiGtkWindow {
    // The GtkWindow must stay the first member, so a widget pointer can be cast straight to this
    // struct.
    GtkWindow parent;
    skinui::WindowBase* window;
};

struct SkinuiGtkWindowClass {
    GtkWindowClass parent_class;
};

G_DEFINE_TYPE(SkinuiGtkWindow, skinui_gtk_window, GTK_TYPE_WINDOW)

void skinui_gtk_window_class_init(SkinuiGtkWindowClass* klass) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), skinui::WindowAccessibleType());
}

void skinui_gtk_window_init(SkinuiGtkWindow* self) {
    self->window = nullptr;
}

// Clears the back pointer so no one reads a skinned window through a destroyed widget.
void OnDestroy(GtkWidget* widget, gpointer) {
    reinterpret_cast<SkinuiGtkWindow*>(widget)->window = nullptr;
}

}  // namespace

namespace skinui {

GtkWidget* NewSkinGtkWindow(WindowBase& window) {
    auto* widget = static_cast<GtkWidget*>(
        g_object_new(skinui_gtk_window_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
    reinterpret_cast<SkinuiGtkWindow*>(widget)->window = &window;
    g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroy), nullptr);
    return widget;
}

WindowBase* SkinWindowOf(GtkWidget* widget) {
    // The type check stops the reinterpret_cast below from being applied to a widget that has no
    // window field.
    if (!widget || !G_TYPE_CHECK_INSTANCE_TYPE(widget, skinui_gtk_window_get_type()))
        return nullptr;
    return reinterpret_cast<SkinuiGtkWindow*>(widget)->window;
}

}  // namespace skinui
