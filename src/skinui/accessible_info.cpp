/*
 * Works out what assistive technologies are told about a control from its class, its shown text
 * and its tooltip. AccessibleKindOf picks the kind by dynamic casts, and the name, description and
 * exposure checks all build on that kind.
 */
#include "skinui/accessible_info.h"

#include "skinui/check_box.h"
#include "skinui/combo.h"
#include "skinui/edit.h"
#include "skinui/progress.h"

namespace skinui {

AccessibleKind AccessibleKindOf(const Control& control) {
    // The first cast that succeeds decides, so derived classes must be tested before their bases.
    // A Button or Combo is also a Label and has to be matched before the Label test.
    if (dynamic_cast<const CheckBox*>(&control)) return AccessibleKind::kCheckBox;
    if (dynamic_cast<const Button*>(&control)) return AccessibleKind::kPushButton;
    if (dynamic_cast<const Edit*>(&control)) return AccessibleKind::kEntry;
    if (dynamic_cast<const Combo*>(&control)) return AccessibleKind::kComboBox;
    if (dynamic_cast<const Progress*>(&control)) return AccessibleKind::kProgressBar;
    if (dynamic_cast<const Label*>(&control)) return AccessibleKind::kLabel;
    return AccessibleKind::kNone;
}

std::string AccessibleName(const Control& control) {
    std::string text;
    if (const auto* label = dynamic_cast<const Label*>(&control)) text = label->GetShownText();
    if (AccessibleKindOf(control) == AccessibleKind::kEntry) {
        // An entry's text is its value; it is named by its tooltip.
        return control.GetToolTip();
    }
    // A label with no shown text, such as an image label, falls back to its tooltip as its name.
    return text.empty() ? control.GetToolTip() : text;
}

std::string AccessibleDescription(const Control& control) {
    const auto* label = dynamic_cast<const Label*>(&control);
    if (!label || label->GetShownText().empty() ||
        AccessibleKindOf(control) == AccessibleKind::kEntry) {
        return {};
    }
    return control.GetToolTip();
}

bool IsAccessible(const Control& control) {
    switch (AccessibleKindOf(control)) {
        case AccessibleKind::kNone:
            return false;
        case AccessibleKind::kLabel:
            // A label is exposed only when it has shown text or a tooltip.
            return !AccessibleName(control).empty();
        default:
            return true;
    }
}

}  // namespace skinui
