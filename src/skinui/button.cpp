/*
 * Implements how a button reacts. Layout attributes fill in the state images and text colours.
 * DoEvent sets the hot and pushed flags from mouse and key events and calls Activate. Painting
 * reads those flags to choose an image and a text colour. Attributes and events the button does
 * not handle go on to Label.
 */
#include "skinui/button.h"

#include "skinui/attribute_values.h"
#include "skinui/key_codes.h"

namespace skinui {

void Button::Activate() {
    SendNotify(kNotifyClick);
}

void Button::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "normalimage") {
        normalImage_ = std::string(value);
    } else if (name == "hotimage") {
        hotImage_ = std::string(value);
    } else if (name == "pushedimage") {
        pushedImage_ = std::string(value);
    } else if (name == "focusedimage") {
        focusedImage_ = std::string(value);
    } else if (name == "disabledimage") {
        disabledImage_ = std::string(value);
    } else if (name == "hottextcolor") {
        // ParseColor's optional result is stored as it is, so text that does not parse clears the
        // colour and the normal text colour is used instead.
        hotTextColor_ = ParseColor(value);
    } else if (name == "pushedtextcolor") {
        pushedTextColor_ = ParseColor(value);
    } else {
        Label::SetAttribute(name, value);
    }
}

void Button::DoEvent(ControlEvent& event) {
    // A disabled button ignores input but still passes timers on, so timer notifications keep
    // arriving.
    if (!enabled_ && event.type != EventType::kTimer) return;
    switch (event.type) {
        case EventType::kMouseEnter:
            hot_ = true;
            Invalidate();
            break;
        case EventType::kMouseLeave:
            hot_ = false;
            Invalidate();
            break;
        case EventType::kButtonDown:
            pushed_ = true;
            Invalidate();
            break;
        case EventType::kButtonUp: {
            const bool wasPushed = pushed_;
            pushed_ = false;
            Invalidate();
            // A click needs a press that began on the button and a release inside its rectangle.
            // Dragging out and releasing elsewhere only clears the pushed look.
            if (wasPushed && rect_.Contains(event.point)) Activate();
            break;
        }
        case EventType::kKeyDown:
            // The key activates at once without setting the pushed state, so the button is never
            // drawn as pushed.
            if (IsActivationKey(static_cast<unsigned>(event.wParam))) Activate();
            break;
        default:
            Label::DoEvent(event);
    }
}

void Button::PaintStatusImage(cairo_t* cr) {
    // A state without its own image, or whose image is missing, shows nothing
    // of its own; normal is the fallback only for states that name no image.
    const std::string* image = &normalImage_;
    // The order of priority is disabled, then pushed, hot and focused; each enabled state applies
    // only when it names an image.
    if (!enabled_) {
        image = disabledImage_.empty() ? &normalImage_ : &disabledImage_;
    } else if (pushed_ && !pushedImage_.empty()) {
        image = &pushedImage_;
    } else if (hot_ && !hotImage_.empty()) {
        image = &hotImage_;
    } else if (focused_ && !focusedImage_.empty()) {
        image = &focusedImage_;
    }
    DrawImage(cr, *image);
}

uint32_t Button::CurrentTextColor() const {
    if (!enabled_) return disabledTextColor_;
    // A pushed button prefers its own colour, then the hot colour: with only hottextcolor set, a
    // pushed button draws in that colour.
    if (pushed_ && pushedTextColor_) return *pushedTextColor_;
    if ((hot_ || pushed_) && hotTextColor_) return *hotTextColor_;
    return textColor_;
}

}  // namespace skinui
