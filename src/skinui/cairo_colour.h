#pragma once

#include <cairo.h>

#include <cstdint>

namespace skinui {

// Makes a layout colour, 0xAARRGGBB, the source Cairo paints with.
inline void SetSourceArgb(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

}  // namespace skinui
