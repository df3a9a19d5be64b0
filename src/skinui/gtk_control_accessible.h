#pragma once

#include <atk/atk.h>
#include <gtk/gtk.h>

namespace skinui {
class Control;
}  // namespace skinui

// The instance and class of the base type; the kinds derive from them.
struct SkinuiControlAccessible {
    AtkObject parent;
    skinui::Control* control;
    int index;
    gchar* name;         // what get_name last returned
    gchar* description;  // what get_description last returned
};
struct SkinuiControlAccessibleClass {
    AtkObjectClass parent_class;
};

namespace skinui {

// The accessible objects (ATK) of windowless controls: role, name and
// description (accessible_info.h), states and place on the screen
// (AtkComponent). By kind they add AtkAction (buttons, check boxes, lists),
// AtkText (labels, entries) or AtkValue (progress bars). Each is a child of its
// window's accessible and refers to its control until the window goes.

// A new accessible (one reference) for a control, the child of `window` at `index`.
AtkObject* NewControlAccessible(Control& control, AtkObject* window, int index);
// The control behind an accessible of ours; nullptr once it is defunct.
Control* ControlOf(AtkObject* object);
// Marks it defunct: its window and control are gone.
void DefunctControlAccessible(AtkObject* object);
// The GTK window an accessible's control is in; nullptr once gone.
GtkWidget* WindowWidgetOf(AtkObject* object);

// Registered types, for the kinds that have interfaces of their own.
GType ControlAccessibleType();
GType ActionAccessibleType();
GType TextAccessibleType();
GType ValueAccessibleType();

}  // namespace skinui
