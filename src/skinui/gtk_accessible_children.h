#pragma once

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace skinui {

class Control;

// The accessible children of one skinned GTK window: an object for each
// control that is exposed (accessible_info.h), in layout order, and what was
// last reported about each. Sync() compares that with the controls now and
// emits ATK's change signals.
class AccessibleChildren {
public:
    AccessibleChildren(AtkObject* window, GtkWidget* widget);
    ~AccessibleChildren();
    AccessibleChildren(const AccessibleChildren&) = delete;
    AccessibleChildren& operator=(const AccessibleChildren&) = delete;

    int Count();
    // No reference added; nullptr out of range.
    AtkObject* At(int index);
    // The texts of the labels that show, in layout order.
    std::vector<std::string> ShownTexts();
    // Reports what changed since the last time.
    void Sync();
    // The window is gone: every child becomes defunct.
    void Defunct();

private:
    struct Reported {
        std::string name;
        std::string text;
        int value = 0;
        AtkStateSet* states = nullptr;
    };
    // (Re)builds the children when the window's controls are not those it has.
    void Update();
    Reported Take(AtkObject* child) const;

    AtkObject* window_;
    GtkWidget* widget_;
    Control* root_ = nullptr;
    std::vector<AtkObject*> children_;
    std::vector<Reported> reported_;
};

}  // namespace skinui
