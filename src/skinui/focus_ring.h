#pragma once

#include <cairo.h>

#include <cstdint>

#include "skinui/geometry.h"

namespace skinui {

// The keyboard focus ring: a thin rounded outline just outside a control.
inline constexpr uint32_t kDefaultFocusRingColor = 0xFF1E90FF;

// The area the ring of a control at `control` covers (for repainting).
Rect FocusRingBounds(const Rect& control);
void PaintFocusRing(cairo_t* cr, const Rect& control, uint32_t argb);

}  // namespace skinui
