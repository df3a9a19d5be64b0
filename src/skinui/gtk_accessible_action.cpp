// AtkAction of buttons, check boxes and lists: one action, "click".

#include "skinui/control.h"
#include "skinui/gtk_control_accessible.h"
#include "skinui/key_codes.h"

namespace {

struct SkinuiActionAccessible {
    SkinuiControlAccessible parent;
};
struct SkinuiActionAccessibleClass {
    SkinuiControlAccessibleClass parent_class;
};

void ActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(SkinuiActionAccessible, skinui_action_accessible,
                        skinui::ControlAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))

void skinui_action_accessible_class_init(SkinuiActionAccessibleClass*) {}
void skinui_action_accessible_init(SkinuiActionAccessible*) {}

// The control does what a click would, from the main loop: the caller (an
// assistive technology waiting for its answer) must not wait for a dialog
// the click may open.
gboolean ActLater(gpointer data) {
    if (skinui::Control* control = skinui::ControlOf(ATK_OBJECT(data))) {
        skinui::ControlEvent press{skinui::EventType::kKeyDown, {}, skinui::kKeyReturn, 0};
        control->DoEvent(press);
    }
    return G_SOURCE_REMOVE;
}

gboolean DoAction(AtkAction* action, gint index) {
    skinui::Control* control = skinui::ControlOf(ATK_OBJECT(action));
    if (index != 0 || !control || !control->IsEnabled()) return FALSE;
    g_idle_add_full(G_PRIORITY_DEFAULT, ActLater, g_object_ref(action), g_object_unref);
    return TRUE;
}

gint GetNActions(AtkAction*) {
    return 1;
}

const gchar* GetActionName(AtkAction*, gint index) {
    return index == 0 ? "click" : nullptr;
}

void ActionInit(AtkActionIface* iface) {
    iface->do_action = DoAction;
    iface->get_n_actions = GetNActions;
    iface->get_name = GetActionName;
}

}  // namespace

namespace skinui {

GType ActionAccessibleType() {
    return skinui_action_accessible_get_type();
}

}  // namespace skinui
