/*
 * Implements the behaviour every control shares: parsing attributes into fields, asking the owning
 * PaintManager for repaints and relayouts, painting in a fixed order, and forwarding
 * notifications. Most setters end by asking the manager to repaint the control's rectangle or to
 * lay out again. Both requests do nothing until SetManager has attached a manager. Subclasses
 * override the painting steps they need and handle their own attributes before delegating here.
 */
#include "skinui/control.h"

#include "skinui/attribute_values.h"
#include "skinui/cairo_colour.h"
#include "skinui/image_painter.h"
#include "skinui/paint_manager.h"

namespace skinui {

Control::~Control() {
    // The manager may still hold a pointer to this control, so it is told to forget the control
    // before it is freed.
    if (manager_) manager_->ForgetControl(this);
}

void Control::SetManager(PaintManager* manager, Control* parent) {
    manager_ = manager;
    parent_ = parent;
}

void Control::SetFixedWidth(int width) {
    // Negative sizes become 0, which leaves that axis to the layout.
    fixedWidth_ = width < 0 ? 0 : width;
    NeedParentUpdate();
}

void Control::SetFixedHeight(int height) {
    fixedHeight_ = height < 0 ? 0 : height;
    NeedParentUpdate();
}

void Control::SetPadding(const Rect& padding) {
    padding_ = padding;
    NeedParentUpdate();
}

Size Control::EstimateSize(Size) const {
    return {fixedWidth_, fixedHeight_};
}

void Control::SetPos(const Rect& rect) {
    // Invalidating before and after the move repaints both the old area and the new one.
    Invalidate();
    rect_ = rect;
    Invalidate();
}

void Control::SetVisible(bool visible) {
    // An unchanged visibility returns early, which avoids a needless relayout.
    if (visible_ == visible) return;
    visible_ = visible;
    NeedParentUpdate();
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Invalidate();
}

void Control::SetBkImage(std::string_view image) {
    if (image == bkImage_) return;
    // Assigned, so that an animation's frames reuse the text's memory.
    bkImage_.assign(image);
    // Only the picture layer of the rectangle is repainted, and a hidden or unattached control
    // requests nothing.
    if (manager_ && visible_) manager_->InvalidatePictures(rect_);
}

void Control::SetText(std::string text) {
    text_ = std::move(text);
    Invalidate();
}

void Control::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "name") {
        name_ = std::string(value);
    } else if (name == "width") {
        SetFixedWidth(ParseInt(value).value_or(0));
    } else if (name == "height") {
        SetFixedHeight(ParseInt(value).value_or(0));
    } else if (name == "pos") {
        // Only the rectangle's width and height are kept, and placement is left to the layout. A
        // rectangle from 10,20 to 110,60 fixes width 100 and height 40.
        const Rect pos = ParseRect(value);
        SetFixedWidth(pos.Width());
        SetFixedHeight(pos.Height());
    } else if (name == "padding") {
        SetPadding(ParseRect(value));
    } else if (name == "visible") {
        SetVisible(ParseBool(value));
    } else if (name == "enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == "text") {
        SetText(std::string(value));
    } else if (name == "font") {
        SetFont(ParseInt(value).value_or(-1));
    } else if (name == "textcolor") {
        // A colour that fails to parse leaves the current text colour unchanged, whereas
        // bordercolor is cleared by such a value.
        if (const auto color = ParseColor(value)) SetTextColor(*color);
    } else if (name == "bkimage") {
        SetBkImage(std::string(value));
    } else if (name == "bkcolor") {
        if (const auto color = ParseColor(value)) SetBkColor(*color);
    } else if (name == "bordercolor") {
        borderColor_ = ParseColor(value);
    } else if (name == "bordersize") {
        borderSize_ = ParseInt(value).value_or(0);
    } else if (name == "borderround") {
        borderRound_ = ParseSize(value);
    } else if (name == "userdata") {
        userData_ = std::string(value);
    } else if (name == "tooltip") {
        toolTip_ = std::string(value);
    }
    // Anything else is not this control's and is ignored.
}

void Control::DoEvent(ControlEvent& event) {
    if (event.type == EventType::kTimer) {
        SendNotify(kNotifyTimer, event.wParam);
    }
}

void Control::Paint(cairo_t* cr, const Rect& dirty) {
    // Nothing is drawn when the control lies outside the dirty area. The steps run in this order
    // so that the border ends up over the text, images and background.
    if (rect_.Intersect(dirty).IsEmpty()) return;
    PaintBkColor(cr);
    PaintBkImage(cr);
    PaintStatusImage(cr);
    PaintText(cr);
    PaintBorder(cr);
}

void Control::PaintBkColor(cairo_t* cr) {
    // A colour with alpha 0 is fully transparent, so it is skipped.
    if (!bkColor_ || (*bkColor_ >> 24) == 0) return;
    SetSourceArgb(cr, *bkColor_);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.Width(), rect_.Height());
    cairo_fill(cr);
}

void Control::PaintBkImage(cairo_t* cr) {
    if (!bkImage_.empty()) DrawImage(cr, bkImage_);
}

void Control::PaintBorder(cairo_t* cr) {
    if (!borderColor_ || borderSize_ <= 0) return;
    SetSourceArgb(cr, *borderColor_);
    cairo_set_line_width(cr, borderSize_);
    // Cairo strokes centred on the path, so insetting the path by half the line width keeps the
    // whole border inside the rectangle. A size-2 border on a 100×50 control strokes a 98×48 path
    // starting at 1,1.
    const double inset = borderSize_ / 2.0;
    cairo_rectangle(cr, rect_.left + inset, rect_.top + inset, rect_.Width() - borderSize_,
                    rect_.Height() - borderSize_);
    cairo_stroke(cr);
}

bool Control::DrawImage(cairo_t* cr, std::string_view imageAttribute) {
    // Fails when there is no manager, when the attribute is empty, or when the manager has no
    // image for the parsed file and mask. The image is always fitted to the control's full
    // rectangle.
    if (!manager_ || imageAttribute.empty()) return false;
    const ImageAttributes attributes = ImageAttributes::Parse(imageAttribute);
    cairo_surface_t* image = manager_->GetImage(attributes.file, attributes.mask);
    if (!image) return false;
    PaintImage(cr, image, rect_, attributes);
    return true;
}

void Control::SendNotify(const char* type, uintptr_t wParam, intptr_t lParam, bool async) {
    if (manager_) manager_->SendNotify(this, type, wParam, lParam, async);
}

Control* Control::FindControlAt(Point point) {
    // The enabled state is not checked, so disabled controls are found too.
    return visible_ && rect_.Contains(point) ? this : nullptr;
}

Control* Control::FindControl(std::string_view name) {
    return name_ == name ? this : nullptr;
}

void Control::Invalidate() {
    // Hidden or unattached controls request no repaint.
    if (manager_ && visible_) manager_->Invalidate(rect_);
}

void Control::NeedParentUpdate() {
    if (manager_) manager_->NeedLayout();
}

}  // namespace skinui
