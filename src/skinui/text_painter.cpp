/*
 * Draws and measures text with Pango on cairo. Both PaintText and MeasureText build a PangoLayout
 * and hand it to Configure, which applies the font from MakeDescription (family list from
 * FontFamilies), the underline, a width limit with wrapping or an end ellipsis, paragraph mode and
 * horizontal alignment. PaintText then places the layout vertically inside the rectangle and draws
 * it clipped to that rectangle. MeasureText lays the text out on the default cairo font map, with
 * no surface, and returns its pixel size.
 */
#include "skinui/text_painter.h"

#include <pango/pangocairo.h>

#include <string>

#include "skinui/cairo_colour.h"

namespace skinui {

namespace {

// Returns a new description that the caller must free. The size is absolute, in device units
// rather than points, and is scaled by PANGO_SCALE, so size 12 becomes 12 * 1024 Pango units.
PangoFontDescription* MakeDescription(const FontSpec& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, FontFamilies(font.family).c_str());
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (font.italic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    return description;
}

void Configure(PangoLayout* layout, std::string_view text, const FontSpec& font,
               const TextStyle& style, int width) {
    // The layout keeps its own copy of the description, so the description is freed right after it
    // is set.
    PangoFontDescription* description = MakeDescription(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (font.underline) {
        // A new attribute covers the whole text by default, so the underline spans all of it. The
        // layout takes its own reference to the list, which is why the list is unreferenced here.
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    // Width 0 leaves the layout unbounded, with no wrapping and no ellipsis. With a width,
    // multi-line text wraps at words, falling back to characters for a word longer than a line.
    // Single-line text is cut with an ellipsis at its end.
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        if (style.multiline) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    // Single-paragraph mode keeps newlines in single-line text from starting new lines.
    pango_layout_set_single_paragraph_mode(layout, !style.multiline);
    const PangoAlignment alignment = style.align == HAlign::kCenter  ? PANGO_ALIGN_CENTER
                                     : style.align == HAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, alignment);
}

}  // namespace

std::string FontFamilies(const std::string& family) {
    // Windows faces are not installed here; their CJK stand-ins follow them.
    return family + ",Microsoft YaHei,WenQuanYi Micro Hei,Noto Sans CJK SC,sans-serif";
}

void PaintText(cairo_t* cr, const Rect& rect, std::string_view text, const FontSpec& font,
               uint32_t color, const TextStyle& style) {
    // Empty text or an empty rectangle draws nothing and creates no layout.
    if (text.empty() || rect.IsEmpty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    Configure(layout, text, font, style, rect.Width());
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    int y = rect.top;
    // For example, a 40-pixel rectangle and a 16-pixel layout give top + 12 when centred and top +
    // 24 at the bottom. Text taller than the rectangle gives a negative offset and is clipped.
    if (style.valign == VAlign::kCenter) y += (rect.Height() - height) / 2;
    if (style.valign == VAlign::kBottom) y += rect.Height() - height;
    // The save/restore pair keeps the clip and the source colour local to this call.
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
    SetSourceArgb(cr, color);
    cairo_move_to(cr, rect.left, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

Size MeasureText(std::string_view text, const FontSpec& font, const TextStyle& style, int width) {
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    // The layout comes from a fresh context on the default cairo font map, so measuring needs no
    // surface.
    PangoContext* context = pango_font_map_create_context(fontMap);
    PangoLayout* layout = pango_layout_new(context);
    TextStyle measured = style;
    // Only multi-line text is measured against the width. Single-line text is laid out unbounded,
    // so the result is its full width and never the ellipsised one.
    Configure(layout, text, font, measured, style.multiline ? width : 0);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    g_object_unref(context);
    return {w, h};
}

}  // namespace skinui
