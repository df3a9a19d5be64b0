// Keyboard focus of PaintManager: moving it with Tab and drawing its ring.

#include "skinui/attribute_values.h"
#include "skinui/focus_chain.h"
#include "skinui/focus_ring.h"
#include "skinui/key_codes.h"
#include "skinui/paint_manager.h"

namespace skinui {

bool PaintManager::HandleNavigationKey(unsigned key) {
    if (key != kKeyTab && key != kKeyBackTab) return false;
    LayoutIfNeeded();
    ShowFocusRing(true);
    MoveFocus(key == kKeyTab);
    return true;
}

void PaintManager::MoveFocus(bool forward) {
    LayoutIfNeeded();
    if (Control* next = NextInFocusChain(root_.get(), focus_, forward)) SetFocus(next);
}

void PaintManager::ShowFocusRing(bool shown) {
    if (focusRingShown_ == shown) return;
    focusRingShown_ = shown;
    InvalidateFocusRing();
}

void PaintManager::InvalidateFocusRing() {
    if (focus_) Invalidate(FocusRingBounds(focus_->GetPos()));
}

void PaintManager::PaintFocusRing(cairo_t* cr, const Rect& dirty) {
    if (!focusRingShown_ || !focus_ || !IsShown(focus_)) return;
    const Rect& around = focus_->GetPos();
    if (FocusRingBounds(around).Intersect(dirty).IsEmpty()) return;
    // The layout may pick the ring's colour; the default is the skin's accent blue.
    const auto color = ParseColor(GetWindowAttribute("focusringcolor"));
    skinui::PaintFocusRing(cr, around, color.value_or(kDefaultFocusRingColor));
}

}  // namespace skinui
