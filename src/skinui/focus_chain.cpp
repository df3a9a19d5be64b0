/*
 * Builds the Tab order. Collect walks the tree depth-first, parents before children, skipping
 * hidden controls and unshown children, and keeps the controls TakesKeyboardFocus accepts. IsShown
 * walks upward instead, so each check costs the depth of the control.
 */
#include "skinui/focus_chain.h"

#include <algorithm>

#include "skinui/container.h"

namespace skinui {

namespace {

void Collect(Control* control, std::vector<Control*>& chain) {
    // A hidden control hides its whole subtree, so the walk stops here.
    if (!control->IsVisible()) return;
    if (TakesKeyboardFocus(control)) chain.push_back(control);
    auto* container = dynamic_cast<Container*>(control);
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) {
        if (container->IsChildShown(i)) Collect(container->GetItemAt(i), chain);
    }
}

}  // namespace

bool IsShown(const Control* control) {
    if (!control || !control->IsVisible()) return false;
    for (const Control* child = control; const Control* parent = child->GetParent();
         child = parent) {
        const auto* container = dynamic_cast<const Container*>(parent);
        // A parent that is not a container, or that does not list this control among its children,
        // means the control is not shown.
        if (!container) return false;
        const int index = container->GetItemIndex(child);
        if (index < 0 || !container->IsChildShown(index)) return false;
        if (!parent->IsVisible()) return false;
    }
    return true;
}

bool TakesKeyboardFocus(const Control* control) {
    return control && control->WantsMouse() && control->IsEnabled() &&
           !control->GetPos().IsEmpty() && IsShown(control);
}

std::vector<Control*> FocusChain(Control* root) {
    std::vector<Control*> chain;
    if (root) Collect(root, chain);
    return chain;
}

Control* NextInFocusChain(Control* root, const Control* from, bool forward) {
    const std::vector<Control*> chain = FocusChain(root);
    if (chain.empty()) return nullptr;
    const auto at = std::find(chain.begin(), chain.end(), from);
    // When starting from outside the chain, forward goes to the first control and backward to the
    // last.
    if (at == chain.end()) return forward ? chain.front() : chain.back();
    const size_t index = static_cast<size_t>(at - chain.begin());
    const size_t next =
        forward ? (index + 1) % chain.size() : (index + chain.size() - 1) % chain.size();
    return chain[next];
}

}  // namespace skinui
