/*
 * Defines the base GObject type behind each control's accessible. It holds a raw pointer to the
 * control, its index among the window's children, and cached name and description strings. The
 * AtkObject methods and AtkComponent read the control on each call, so their answers follow its
 * current state. Once DefunctControlAccessible clears the pointer, they give empty, zero or
 * defunct answers. NewControlAccessible picks the derived type by the control's kind, fills in the
 * control and index, initializes the object and then parents it to the window's accessible.
 * WindowWidgetOf later finds the GTK window through that parent.
 */
#include "skinui/gtk_control_accessible.h"

#include "skinui/accessible_info.h"
#include "skinui/check_box.h"
#include "skinui/edit.h"
#include "skinui/focus_chain.h"
#include "skinui/paint_manager.h"

namespace {

using skinui::AccessibleKind;

void ComponentInit(AtkComponentIface* iface);

G_DEFINE_TYPE_WITH_CODE(SkinuiControlAccessible, skinui_control_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit))

SkinuiControlAccessible* Self(gpointer object) {
    // A plain cast: it relies on the object being this type or one derived from it. ControlOf and
    // DefunctControlAccessible check the type first; the class methods are installed only on this
    // type.
    return reinterpret_cast<SkinuiControlAccessible*>(object);
}

// kNone, like any control without a matching case, maps to ATK_ROLE_UNKNOWN.
AtkRole RoleOf(AccessibleKind kind) {
    switch (kind) {
        case AccessibleKind::kPushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleKind::kCheckBox:
            return ATK_ROLE_CHECK_BOX;
        case AccessibleKind::kEntry:
            return ATK_ROLE_ENTRY;
        case AccessibleKind::kComboBox:
            return ATK_ROLE_COMBO_BOX;
        case AccessibleKind::kProgressBar:
            return ATK_ROLE_PROGRESS_BAR;
        case AccessibleKind::kLabel:
            return ATK_ROLE_LABEL;
        case AccessibleKind::kNone:
            break;
    }
    return ATK_ROLE_UNKNOWN;
}

AtkRole GetRole(AtkObject* object) {
    const skinui::Control* control = Self(object)->control;
    return control ? RoleOf(skinui::AccessibleKindOf(*control)) : ATK_ROLE_UNKNOWN;
}

// ATK hands out the name without a reference; it lives until the next call.
const gchar* Keep(gchar*& slot, const std::string& text) {
    // The previous string is freed before the new one is stored. The pointer returned stays valid
    // until the same getter runs again or the object is finalized.
    g_free(slot);
    slot = g_strdup(text.c_str());
    return slot;
}

const gchar* GetName(AtkObject* object) {
    SkinuiControlAccessible* self = Self(object);
    // A name set explicitly through ATK wins over the control's own.
    if (object->name) return object->name;  // set by atk_object_set_name
    // A defunct object answers with a static empty string, which is never stored in the slot.
    return self->control ? Keep(self->name, skinui::AccessibleName(*self->control)) : "";
}

const gchar* GetDescription(AtkObject* object) {
    SkinuiControlAccessible* self = Self(object);
    return self->control ? Keep(self->description, skinui::AccessibleDescription(*self->control))
                         : "";
}

gint GetIndexInParent(AtkObject* object) {
    return Self(object)->index;
}

AtkStateSet* RefStateSet(AtkObject* object) {
    // A new set is made on each call and the caller owns it.
    AtkStateSet* states = atk_state_set_new();
    const skinui::Control* control = Self(object)->control;
    GtkWidget* widget = skinui::WindowWidgetOf(object);
    // Without a control or a window widget, DEFUNCT is the only state.
    if (!control || !widget) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (control->IsEnabled()) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    // VISIBLE follows the control alone; SHOWING also needs the GTK window to be mapped.
    if (skinui::IsShown(control)) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        if (gtk_widget_get_mapped(widget)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    // Focusable follows WantsMouse. Focused also needs the paint manager's focus to be this
    // control and the GTK window to be active.
    if (control->WantsMouse()) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        const skinui::PaintManager* manager = control->GetManager();
        if (manager && manager->GetFocus() == control && gtk_window_is_active(GTK_WINDOW(widget))) {
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
        }
    }
    if (const auto* box = dynamic_cast<const skinui::CheckBox*>(control)) {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (box->GetCheck()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    }
    // Entries are single-line and editable unless read-only; a label is multi-line only when its
    // text style says so.
    if (const auto* edit = dynamic_cast<const skinui::Edit*>(control)) {
        atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
        if (!edit->IsReadOnly()) atk_state_set_add_state(states, ATK_STATE_EDITABLE);
    } else if (const auto* label = dynamic_cast<const skinui::Label*>(control);
               label && label->GetTextStyle().multiline) {
        atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
    }
    return states;
}

void Finalize(GObject* object) {
    g_free(Self(object)->name);
    g_free(Self(object)->description);
    // The strings are freed first, then GObject finalization chains up to the parent class.
    G_OBJECT_CLASS(skinui_control_accessible_parent_class)->finalize(object);
}

void skinui_control_accessible_class_init(SkinuiControlAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_role = GetRole;
    atk->get_name = GetName;
    atk->get_description = GetDescription;
    atk->get_index_in_parent = GetIndexInParent;
    atk->ref_state_set = RefStateSet;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void skinui_control_accessible_init(SkinuiControlAccessible* self) {
    // The index stays -1 and the control nullptr until NewControlAccessible fills them in.
    self->control = nullptr;
    self->index = -1;
    self->name = nullptr;
    self->description = nullptr;
}

// --- AtkComponent ------------------------------------------------------------

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    const skinui::Control* control = Self(component)->control;
    GtkWidget* widget = skinui::WindowWidgetOf(ATK_OBJECT(component));
    // The outputs were zeroed first, so a defunct object, or one without a window, reports an
    // empty box at 0,0.
    if (!control || !widget) return;
    // Where the next frame puts it, when asked before that frame.
    if (control->GetManager()) control->GetManager()->LayoutIfNeeded();
    const skinui::Rect& rect = control->GetPos();
    int left = 0, top = 0;
    // Window coordinates are the control's position as laid out in the GTK window; screen
    // coordinates add the window's origin. Example: a control at (10,20) in a window whose origin
    // is (100,200) gives (110,220).
    if (coords == ATK_XY_SCREEN) {
        if (GdkWindow* window = gtk_widget_get_window(widget)) {
            gdk_window_get_origin(window, &left, &top);
        }
    }
    *x = left + rect.left;
    *y = top + rect.top;
    *width = rect.Width();
    *height = rect.Height();
}

gboolean GrabFocus(AtkComponent* component) {
    skinui::Control* control = Self(component)->control;
    // Fails for a defunct control, one without a paint manager, or one that does not take keyboard
    // focus.
    if (!control || !control->GetManager() || !skinui::TakesKeyboardFocus(control)) return FALSE;
    control->GetManager()->SetFocus(control);
    if (GtkWidget* widget = skinui::WindowWidgetOf(ATK_OBJECT(component))) {
        // The window is presented too, so the focused control is in the window that has the
        // keyboard.
        gtk_window_present(GTK_WINDOW(widget));
    }
    return TRUE;
}

AtkLayer GetLayer(AtkComponent*) {
    return ATK_LAYER_WIDGET;
}

void ComponentInit(AtkComponentIface* iface) {
    iface->get_extents = GetExtents;
    iface->grab_focus = GrabFocus;
    iface->get_layer = GetLayer;
}

}  // namespace

namespace skinui {

GType ControlAccessibleType() {
    return skinui_control_accessible_get_type();
}

AtkObject* NewControlAccessible(Control& control, AtkObject* window, int index) {
    GType type = ControlAccessibleType();
    // The kind picks the derived type with the matching interface; kNone keeps the base type.
    switch (AccessibleKindOf(control)) {
        case AccessibleKind::kPushButton:
        case AccessibleKind::kCheckBox:
        case AccessibleKind::kComboBox:
            type = ActionAccessibleType();
            break;
        case AccessibleKind::kLabel:
        case AccessibleKind::kEntry:
            type = TextAccessibleType();
            break;
        case AccessibleKind::kProgressBar:
            type = ValueAccessibleType();
            break;
        case AccessibleKind::kNone:
            break;
    }
    auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
    // The control and index are stored before the object is initialized and parented, so anything
    // that reacts to the new parent already sees them.
    Self(object)->control = &control;
    Self(object)->index = index;
    atk_object_initialize(object, nullptr);
    // This parent is what WindowWidgetOf reads to find the GTK window.
    atk_object_set_parent(object, window);
    return object;
}

Control* ControlOf(AtkObject* object) {
    // The type check makes any other AtkObject, such as the window's own accessible, give nullptr.
    if (!G_TYPE_CHECK_INSTANCE_TYPE(object, ControlAccessibleType())) return nullptr;
    return Self(object)->control;
}

void DefunctControlAccessible(AtkObject* object) {
    if (!G_TYPE_CHECK_INSTANCE_TYPE(object, ControlAccessibleType())) return;
    // A second call does nothing, so the defunct change is notified only once.
    if (!Self(object)->control) return;
    Self(object)->control = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

GtkWidget* WindowWidgetOf(AtkObject* object) {
    // The parent must be a GtkAccessible; its widget is the GTK window, or nullptr once GTK has
    // detached it.
    AtkObject* window = object ? atk_object_get_parent(object) : nullptr;
    return window && GTK_IS_ACCESSIBLE(window) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(window))
                                               : nullptr;
}

}  // namespace skinui
