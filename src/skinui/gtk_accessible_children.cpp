/*
 * Keeps the ATK children of one skinned GTK window in step with its control tree. Every public
 * call first runs Update, which rebuilds the whole list when the paint manager's root differs from
 * the one last seen. A rebuild defuncts the old objects and collects the exposed controls
 * depth-first, so indices follow layout order. Each child has a Reported snapshot of its name,
 * entry text, progress value and a referenced state set. Sync takes a fresh snapshot, emits an ATK
 * signal for each difference and keeps the new snapshot. children_ and reported_ run in parallel
 * and must stay the same length.
 */
#include "skinui/gtk_accessible_children.h"

#include "skinui/accessible_info.h"
#include "skinui/container.h"
#include "skinui/edit.h"
#include "skinui/gtk_control_accessible.h"
#include "skinui/gtk_skin_window.h"
#include "skinui/paint_manager.h"
#include "skinui/progress.h"
#include "skinui/window_base.h"

namespace skinui {

namespace {

// The states whose changes are reported.
constexpr AtkStateType kWatchedStates[] = {
    ATK_STATE_FOCUSED, ATK_STATE_CHECKED, ATK_STATE_SHOWING,
    ATK_STATE_VISIBLE, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE,
};

// Walks depth-first with a parent ahead of its items, so an exposed container comes before its
// contents. Containers are descended whether or not they are exposed themselves.
void Collect(Control* control, std::vector<Control*>& out) {
    if (IsAccessible(*control)) out.push_back(control);
    if (auto* container = dynamic_cast<Container*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
    }
}

// Only entries carry text here; any other control gives an empty string, so Sync never emits text
// signals for it.
std::string TextOf(const Control* control) {
    if (const auto* edit = dynamic_cast<const Edit*>(control)) return edit->GetText();
    return {};
}

}  // namespace

AccessibleChildren::AccessibleChildren(AtkObject* window, GtkWidget* widget)
    : window_(window), widget_(widget) {}

AccessibleChildren::~AccessibleChildren() {
    Defunct();
}

// Releases the child references taken in Update and the state sets held by the snapshots. Clearing
// widget_ and root_ means that Update, called later, finds no window and no root, which equal the
// cleared ones, so nothing is rebuilt.
void AccessibleChildren::Defunct() {
    for (AtkObject* child : children_) {
        DefunctControlAccessible(child);
        g_object_unref(child);
    }
    for (Reported& reported : reported_) {
        if (reported.states) g_object_unref(reported.states);
    }
    children_.clear();
    reported_.clear();
    widget_ = nullptr;
    root_ = nullptr;
}

void AccessibleChildren::Update() {
    WindowBase* window = widget_ ? SkinWindowOf(widget_) : nullptr;
    Control* root = window ? window->GetPaintManager().GetRoot() : nullptr;
    // Only the root pointer is compared: controls added or removed under the same root do not
    // rebuild the list.
    if (root == root_) return;
    // The layout arrives after the GTK window exists; it comes once.
    GtkWidget* widget = widget_;
    // Defunct clears widget_, so it is saved before and restored after; root_ is set after Defunct
    // for the same reason.
    Defunct();
    widget_ = widget;
    root_ = root;
    if (!root) return;
    std::vector<Control*> controls;
    Collect(root, controls);
    for (Control* control : controls) {
        // The index is the child's position in children_, which GetIndexInParent later returns.
        const int index = static_cast<int>(children_.size());
        AtkObject* child = NewControlAccessible(*control, window_, index);
        children_.push_back(child);
        // A snapshot is taken as the child is made, so the first Sync reports only what changed
        // after that.
        reported_.push_back(Take(child));
        g_signal_emit_by_name(window_, "children-changed::add", index, child);
    }
}

int AccessibleChildren::Count() {
    Update();
    return static_cast<int>(children_.size());
}

// Returns a borrowed pointer; the list keeps the only reference this class holds.
AtkObject* AccessibleChildren::At(int index) {
    Update();
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

std::vector<std::string> AccessibleChildren::ShownTexts() {
    Update();
    std::vector<std::string> texts;
    for (AtkObject* child : children_) {
        const Control* control = ControlOf(child);
        // Only label kinds count, and VISIBLE follows the control being shown, not the window
        // being mapped.
        if (!control || AccessibleKindOf(*control) != AccessibleKind::kLabel) continue;
        AtkStateSet* states = atk_object_ref_state_set(child);
        if (atk_state_set_contains_state(states, ATK_STATE_VISIBLE)) {
            texts.push_back(AccessibleName(*control));
        }
        // atk_object_ref_state_set hands over a reference, released here.
        g_object_unref(states);
    }
    return texts;
}

// The returned snapshot owns a reference to the state set: Sync releases the old one, Defunct
// releases the rest. For controls that are not progress bars, value stays 0.
AccessibleChildren::Reported AccessibleChildren::Take(AtkObject* child) const {
    Reported now;
    if (const Control* control = ControlOf(child)) {
        now.name = AccessibleName(*control);
        now.text = TextOf(control);
        if (const auto* bar = dynamic_cast<const Progress*>(control)) now.value = bar->GetValue();
    }
    now.states = atk_object_ref_state_set(child);
    return now;
}

void AccessibleChildren::Sync() {
    Update();
    std::string cameIntoView;
    for (size_t i = 0; i < children_.size(); ++i) {
        AtkObject* child = children_[i];
        Reported now = Take(child);
        Reported& was = reported_[i];
        if (now.name != was.name) g_object_notify(G_OBJECT(child), "accessible-name");
        // A text change is reported as the whole old text removed, then the whole new text
        // inserted, both at offset 0. Lengths are in characters, not bytes: "héllo" is 6 bytes but
        // 5 characters.
        if (now.text != was.text) {
            const auto length = [](const std::string& text) {
                return static_cast<gint>(g_utf8_strlen(text.c_str(), -1));
            };
            if (!was.text.empty()) {
                g_signal_emit_by_name(child, "text-remove", 0, length(was.text), was.text.c_str());
            }
            if (!now.text.empty()) {
                g_signal_emit_by_name(child, "text-insert", 0, length(now.text), now.text.c_str());
            }
        }
        // The value goes out twice: as value-changed with a double and a percent text (42 gives
        // "42%"), and as a property notification.
        if (now.value != was.value) {
            const double value = now.value;
            gchar* text = g_strdup_printf("%d%%", now.value);
            g_signal_emit_by_name(child, "value-changed", value, text);
            g_free(text);
            g_object_notify(G_OBJECT(child), "accessible-value");
        }
        for (AtkStateType state : kWatchedStates) {
            const bool on = atk_state_set_contains_state(now.states, state);
            if (on == static_cast<bool>(atk_state_set_contains_state(was.states, state))) continue;
            atk_object_notify_state_change(child, state, on);
            // Labels that start showing are gathered into one newline-separated string for a
            // single announcement.
            if (state == ATK_STATE_SHOWING && on && atk_object_get_role(child) == ATK_ROLE_LABEL) {
                if (!cameIntoView.empty()) cameIntoView += '\n';
                cameIntoView += now.name;
            }
        }
        // The old state set is released before the snapshot is overwritten; moving keeps the new
        // reference.
        g_object_unref(was.states);
        was = std::move(now);
    }
    // A page that comes into view is read out: its texts as an announcement.
    if (!cameIntoView.empty() && g_signal_lookup("announcement", ATK_TYPE_OBJECT) != 0) {
        // The announcement goes to the window, not to each label, and only when the running ATK
        // defines the signal. Emitting an unknown signal name would only produce a GLib warning.
        g_signal_emit_by_name(window_, "announcement", cameIntoView.c_str());
    }
}

}  // namespace skinui
