// AtkValue of progress bars: the value from 0 to 100.

#include "skinui/gtk_control_accessible.h"
#include "skinui/progress.h"

namespace {

struct SkinuiValueAccessible {
    SkinuiControlAccessible parent;
};
struct SkinuiValueAccessibleClass {
    SkinuiControlAccessibleClass parent_class;
};

void ValueInit(AtkValueIface* iface);

G_DEFINE_TYPE_WITH_CODE(SkinuiValueAccessible, skinui_value_accessible,
                        skinui::ControlAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, ValueInit))

void skinui_value_accessible_class_init(SkinuiValueAccessibleClass*) {}
void skinui_value_accessible_init(SkinuiValueAccessible*) {}

// A defunct accessible, or a control that is not a progress bar, reads as 0.
double ValueOf(AtkValue* value) {
    const auto* bar = dynamic_cast<const skinui::Progress*>(skinui::ControlOf(ATK_OBJECT(value)));
    return bar ? bar->GetValue() : 0.0;
}

void SetDouble(GValue* out, double number) {
    // g_value_init requires a zeroed GValue. Whatever out held before is overwritten, not unset.
    memset(out, 0, sizeof *out);
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, number);
}

void GetCurrentValue(AtkValue* value, GValue* out) {
    SetDouble(out, ValueOf(value));
}

void GetMinimumValue(AtkValue*, GValue* out) {
    SetDouble(out, 0.0);
}

void GetMaximumValue(AtkValue*, GValue* out) {
    SetDouble(out, 100.0);
}

void GetValueAndText(AtkValue* value, gdouble* number, gchar** text) {
    // Either pointer may be null; each output is written only when given.
    if (number) *number = ValueOf(value);
    // The number says it all (and AT-SPI's bridge would not free a text).
    if (text) *text = nullptr;
}

// A new range is made on each call and the caller owns it; it has no description.
AtkRange* GetRange(AtkValue*) {
    return atk_range_new(0.0, 100.0, nullptr);
}

// One step on the 0 to 100 scale, matching the whole-number values reported by Sync.
gdouble GetIncrement(AtkValue*) {
    return 1.0;
}

void ValueInit(AtkValueIface* iface) {
    iface->get_current_value = GetCurrentValue;
    iface->get_minimum_value = GetMinimumValue;
    iface->get_maximum_value = GetMaximumValue;
    iface->get_value_and_text = GetValueAndText;
    iface->get_range = GetRange;
    iface->get_increment = GetIncrement;
}

}  // namespace

namespace skinui {

GType ValueAccessibleType() {
    return skinui_value_accessible_get_type();
}

}  // namespace skinui
