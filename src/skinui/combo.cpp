/*
 * Keeps a list of item texts and the current index, shows the current item as the label text, and
 * moves the selection in response to clicks and keys.
 */
#include "skinui/combo.h"

#include "skinui/attribute_values.h"
#include "skinui/key_codes.h"

namespace skinui {

void Combo::AddItem(std::string text) {
    items_.push_back(std::move(text));
}

const std::string& Combo::GetItemText(int index) const {
    static const std::string kNone;
    // An out-of-range index gets a reference to one shared empty string instead of failing.
    if (index < 0 || index >= GetCount()) return kNone;
    return items_[static_cast<size_t>(index)];
}

bool Combo::SelectItem(int index, bool notify) {
    if (index < 0 || index >= GetCount()) return false;
    const int old = current_;
    current_ = index;
    SetText(items_[static_cast<size_t>(index)]);
    // Notifies even when the new index equals the old one.
    if (notify) SendNotify(kNotifyItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

void Combo::DoEvent(ControlEvent& event) {
    if (!enabled_ || items_.empty()) {
        Label::DoEvent(event);
        return;
    }
    if (event.type == EventType::kButtonDown) {
        pushed_ = true;
    } else if (event.type == EventType::kButtonUp) {
        // The modulo wraps past the end: with three items, index 2 moves to 0, and from no
        // selection (-1) the first click picks 0.
        if (pushed_ && rect_.Contains(event.point)) SelectItem((current_ + 1) % GetCount());
        pushed_ = false;
    } else if (event.type == EventType::kKeyDown &&
               (IsActivationKey(static_cast<unsigned>(event.wParam)) ||
                event.wParam == kKeyArrowDown)) {
        SelectItem((current_ + 1) % GetCount());
    } else if (event.type == EventType::kKeyDown && event.wParam == kKeyArrowUp) {
        // Adding the count before taking the remainder keeps the result non-negative: from 0 with
        // three items it gives 2.
        SelectItem((current_ + GetCount() - 1) % GetCount());
    } else {
        Label::DoEvent(event);
    }
}

void Combo::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "cursel") {
        // Text that does not parse gives -1, meaning no selection.
        current_ = ParseInt(value).value_or(-1);
    } else {
        Label::SetAttribute(name, value);
    }
}

}  // namespace skinui
