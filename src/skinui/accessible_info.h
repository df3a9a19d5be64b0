#pragma once

#include <string>

namespace skinui {

class Control;

// What a windowless control is to assistive technologies, whatever toolkit
// exposes it: its kind, its name and description.
enum class AccessibleKind {
    kNone,
    kPushButton,
    kCheckBox,
    kEntry,
    kComboBox,
    kLabel,
    kProgressBar
};

AccessibleKind AccessibleKindOf(const Control& control);
// The text the control shows (tokens replaced; a list's current item), else its tooltip.
std::string AccessibleName(const Control& control);
// The tooltip when the name is the control's own text; empty otherwise.
std::string AccessibleDescription(const Control& control);
// Whether the control is exposed at all: every interactive control, and the
// labels that say something (plain image labels and spacers are not).
bool IsAccessible(const Control& control);

}  // namespace skinui
