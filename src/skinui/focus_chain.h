#pragma once

#include <vector>

namespace skinui {

class Control;

// Whether a control shows: it and every container above it are visible, and
// no tab layout above it has another page selected.
bool IsShown(const Control* control);

// Whether Tab stops at a control: it shows, is enabled, has an area and takes
// input of its own (buttons, check boxes, edits, lists).
bool TakesKeyboardFocus(const Control* control);

// The controls Tab visits under `root`, in layout order.
std::vector<Control*> FocusChain(Control* root);

// The control after `from` in the focus chain (before it when !forward),
// wrapping at the ends. From a control that is not in the chain it starts at
// the first (or last). nullptr when the chain is empty.
Control* NextInFocusChain(Control* root, const Control* from, bool forward);

}  // namespace skinui
