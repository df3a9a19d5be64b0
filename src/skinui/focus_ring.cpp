/*
 * Paints a rounded outline kGap pixels outside a control, and reports the area it may touch so
 * callers can repaint it.
 */
#include "skinui/focus_ring.h"

#include <algorithm>
#include <cmath>

#include "skinui/cairo_colour.h"

namespace skinui {

namespace {

constexpr int kGap = 2;  // between the control and the ring
constexpr double kLineWidth = 1.5;
constexpr double kRadius = 4.0;

}  // namespace

Rect FocusRingBounds(const Rect& control) {
    // Two pixels beyond the gap cover half the line width and the antialiasing. A control spanning
    // 10 to 60 gets bounds from 6 to 64, while the stroke spans about 7.75 to 62.25.
    const int margin = kGap + 2;
    return {control.left - margin, control.top - margin, control.right + margin,
            control.bottom + margin};
}

void PaintFocusRing(cairo_t* cr, const Rect& control, uint32_t argb) {
    if (control.IsEmpty()) return;
    // The half-pixel offset puts the line on pixel centres, and the -1 on width and height keeps
    // the path symmetric: it runs from 8.5 to 61.5 around a control spanning 10 to 60.
    const double x = control.left - kGap + 0.5;
    const double y = control.top - kGap + 0.5;
    const double w = control.Width() + 2 * kGap - 1;
    const double h = control.Height() + 2 * kGap - 1;
    // On tiny controls the radius shrinks to half the smaller side so that the corner arcs do not
    // overlap.
    const double r = std::min({kRadius, w / 2, h / 2});
    // Saving and restoring keeps the ring's colour and line width from leaking into the caller's
    // context.
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    SetSourceArgb(cr, argb);
    cairo_set_line_width(cr, kLineWidth);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace skinui
