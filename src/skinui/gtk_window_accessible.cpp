/*
 * Defines the ATK accessible for skinned GTK windows. It is a GtkWindowAccessible subclass that
 * builds an AccessibleChildren list on initialize and answers child count, child lookup, role,
 * name and description from that list. Syncing is deferred: after-paint on the frame clock and
 * is-active notifications on the widget each schedule at most one idle callback. After-paint only
 * schedules one when the paint manager's change count has moved. Forget drops the clock
 * connection, any pending idle source and the children. It runs both on widget unset and at
 * finalize, and it nulls each field, so a second run does nothing.
 */
#include "skinui/gtk_window_accessible.h"

#include <gtk/gtk-a11y.h>

#include <cstdint>

#include "skinui/gtk_accessible_children.h"
#include "skinui/gtk_skin_window.h"
#include "skinui/window_base.h"

namespace {

struct SkinuiWindowAccessible {
    // Parent first, so GObject casts between the two types are valid.
    GtkWindowAccessible parent;
    skinui::AccessibleChildren* children;
    // Id of the pending idle source, or 0 when none is pending; ScheduleSync uses it to allow only
    // one sync per idle.
    guint syncSource;
    // The window's count of changes when the last repaint was looked at.
    uint64_t changesSeen;
    // Held with a reference so Forget can still disconnect from it and release it.
    GdkFrameClock* clock;
    // Strings handed out by GetName and GetDescription; owned here, replaced on each call and
    // freed at finalize.
    gchar* name;
    gchar* description;
};
struct SkinuiWindowAccessibleClass {
    GtkWindowAccessibleClass parent_class;
};

G_DEFINE_TYPE(SkinuiWindowAccessible, skinui_window_accessible, GTK_TYPE_WINDOW_ACCESSIBLE)

SkinuiWindowAccessible* Self(gpointer object) {
    return reinterpret_cast<SkinuiWindowAccessible*>(object);
}

skinui::WindowBase* WindowOf(AtkObject* object) {
    return skinui::SkinWindowOf(gtk_accessible_get_widget(GTK_ACCESSIBLE(object)));
}

bool IsDialog(AtkObject* object) {
    const skinui::WindowBase* window = WindowOf(object);
    return window && window->IsDialog();
}

gboolean SyncNow(gpointer data) {
    SkinuiWindowAccessible* self = Self(data);
    // Cleared before Sync runs, so a change made during the sync can schedule another one.
    self->syncSource = 0;
    if (self->children) self->children->Sync();
    return G_SOURCE_REMOVE;
}

// After a repaint or a change of the window's focus, once the loop is idle.
void ScheduleSync(SkinuiWindowAccessible* self) {
    // Does nothing before initialize or after Forget, when there are no children.
    if (self->syncSource || !self->children) return;
    self->syncSource = g_idle_add(SyncNow, self);
}

void AfterPaint(GdkFrameClock*, gpointer data) {
    // A repaint for new pictures alone (an animation's frames, many a second)
    // changes nothing to report.
    SkinuiWindowAccessible* self = Self(data);
    // If the widget no longer maps to a skinned window, the count check is skipped and a sync is
    // scheduled anyway.
    if (skinui::WindowBase* window = WindowOf(ATK_OBJECT(self))) {
        const uint64_t changes = window->GetPaintManager().GetChangeCount();
        if (changes == self->changesSeen) return;
        self->changesSeen = changes;
    }
    ScheduleSync(self);
}

void OnActiveChanged(GObject*, GParamSpec*, gpointer data) {
    ScheduleSync(Self(data));
}

void Initialize(AtkObject* object, gpointer data) {
    // Chains up first so the parent has set up the accessible before children are built on it.
    ATK_OBJECT_CLASS(skinui_window_accessible_parent_class)->initialize(object, data);
    GtkWidget* widget = GTK_WIDGET(data);
    Self(object)->children = new skinui::AccessibleChildren(object, widget);
    // The window's own draw handler ends the "draw" emission; the frame
    // clock says when a repaint has happened.
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(widget)) {
        Self(object)->clock = GDK_FRAME_CLOCK(g_object_ref(clock));
        g_signal_connect(clock, "after-paint", G_CALLBACK(AfterPaint), object);
    }
    // The accessible is the handler data; WidgetUnset disconnects by that same pointer.
    g_signal_connect(widget, "notify::is-active", G_CALLBACK(OnActiveChanged), object);
}

void Forget(SkinuiWindowAccessible* self) {
    if (self->clock) {
        // Self and the object passed as handler data in Initialize are the same pointer, so this
        // removes the after-paint handler.
        g_signal_handlers_disconnect_by_data(self->clock, self);
        g_object_unref(self->clock);
        self->clock = nullptr;
    }
    if (self->syncSource) g_source_remove(self->syncSource);
    self->syncSource = 0;
    delete self->children;
    self->children = nullptr;
}

void WidgetUnset(GtkAccessible* accessible) {
    if (GtkWidget* widget = gtk_accessible_get_widget(accessible)) {
        g_signal_handlers_disconnect_by_data(widget, accessible);
    }
    Forget(Self(accessible));
    // Our handlers and children are dropped before the parent forgets the widget, while
    // gtk_accessible_get_widget still returns it.
    GTK_ACCESSIBLE_CLASS(skinui_window_accessible_parent_class)->widget_unset(accessible);
}

gint GetNChildren(AtkObject* object) {
    return Self(object)->children ? Self(object)->children->Count() : 0;
}

AtkObject* RefChild(AtkObject* object, gint index) {
    AtkObject* child = Self(object)->children ? Self(object)->children->At(index) : nullptr;
    // ref_child returns a new reference that the caller owns.
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

AtkRole GetRole(AtkObject* object) {
    if (IsDialog(object)) return ATK_ROLE_ALERT;
    return ATK_OBJECT_CLASS(skinui_window_accessible_parent_class)->get_role(object);
}

// Frees the previous string and keeps a copy; the returned pointer stays valid until the next call
// on the same slot or finalize.
const gchar* Keep(gchar*& slot, const std::string& text) {
    g_free(slot);
    slot = g_strdup(text.c_str());
    return slot;
}

// A dialog is named by its first text (its heading) and described by the rest
// (its message).
const gchar* GetName(AtkObject* object) {
    SkinuiWindowAccessible* self = Self(object);
    if (!IsDialog(object) || !self->children) {
        return ATK_OBJECT_CLASS(skinui_window_accessible_parent_class)->get_name(object);
    }
    const std::vector<std::string> texts = self->children->ShownTexts();
    // With shown texts {"Error", "Disk full", "Retry?"}, the name is "Error".
    return Keep(self->name, texts.empty() ? std::string() : texts.front());
}

const gchar* GetDescription(AtkObject* object) {
    SkinuiWindowAccessible* self = Self(object);
    if (!IsDialog(object) || !self->children) {
        return ATK_OBJECT_CLASS(skinui_window_accessible_parent_class)->get_description(object);
    }
    const std::vector<std::string> texts = self->children->ShownTexts();
    std::string message;
    // Starts at 1 to skip the heading and puts newlines only between parts; for the example above
    // the description is "Disk full\nRetry?". It is empty when there is just a heading.
    for (size_t i = 1; i < texts.size(); ++i) {
        if (!message.empty()) message += '\n';
        message += texts[i];
    }
    return Keep(self->description, message);
}

void Finalize(GObject* object) {
    Forget(Self(object));
    // Forget leaves name and description alone, so they are freed here.
    g_free(Self(object)->name);
    g_free(Self(object)->description);
    G_OBJECT_CLASS(skinui_window_accessible_parent_class)->finalize(object);
}

void skinui_window_accessible_class_init(SkinuiWindowAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->initialize = Initialize;
    atk->get_n_children = GetNChildren;
    atk->ref_child = RefChild;
    atk->get_role = GetRole;
    atk->get_name = GetName;
    atk->get_description = GetDescription;
    GTK_ACCESSIBLE_CLASS(klass)->widget_unset = WidgetUnset;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void skinui_window_accessible_init(SkinuiWindowAccessible* self) {
    self->children = nullptr;
    self->syncSource = 0;
    // A value the change count is unlikely to hold, so the first after-paint normally schedules a
    // sync.
    self->changesSeen = UINT64_MAX;
    self->clock = nullptr;
    self->name = nullptr;
    self->description = nullptr;
}

}  // namespace

namespace skinui {

GType WindowAccessibleType() {
    return skinui_window_accessible_get_type();
}

}  // namespace skinui
