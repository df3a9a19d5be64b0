/* An assistive technology in miniature, for the AT-SPI test: finds the
 * application named on the command line on the accessibility bus, prints the
 * quick-install button and the terms check box it finds, clicks the button
 * through its action and prints the progress bar's value once it moves.
 * Every wait is bounded; it exits 1 naming the step that did not happen. */

#include <atspi/atspi.h>
#include <stdio.h>
#include <string.h>

static gint64 deadline;

static gboolean TimeLeft(void) {
    return g_get_monotonic_time() < deadline;
}

static gboolean Has(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const gboolean has = states && atspi_state_set_contains(states, state);
    if (states) g_object_unref(states);
    return has;
}

/* The first object under `root` in layout order with the role (and name, when
 * given). States are read only where needed: libatspi keeps them up to date
 * from the application's events. */
static AtspiAccessible* Find(AtspiAccessible* root, AtspiRole role, const char* name, int depth) {
    if (!root || depth > 5) return NULL;
    const gint count = atspi_accessible_get_child_count(root, NULL);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, NULL);
        if (!child) continue;
        gchar* childName = atspi_accessible_get_name(child, NULL);
        const gboolean match = atspi_accessible_get_role(child, NULL) == role &&
                               (!name || (childName && strcmp(childName, name) == 0));
        g_free(childName);
        if (match) return child;
        AtspiAccessible* below = Find(child, role, name, depth + 1);
        g_object_unref(child);
        if (below) return below;
    }
    return NULL;
}

static AtspiAccessible* FindApplication(const char* wanted) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = NULL;
    const gint count = atspi_accessible_get_child_count(desktop, NULL);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, NULL);
        if (!app) continue;
        gchar* name = atspi_accessible_get_name(app, NULL);
        if (name && strcmp(name, wanted) == 0) {
            found = app;
        } else {
            g_object_unref(app);
        }
        g_free(name);
    }
    g_object_unref(desktop);
    return found;
}

static void Pause(void) {
    g_usleep(50 * 1000);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: atspi_probe APPLICATION SECONDS\n");
        return 2;
    }
    deadline = g_get_monotonic_time() + atoi(argv[2]) * G_USEC_PER_SEC;
    if (atspi_init() < 0) {
        printf("no accessibility bus\n");
        return 1;
    }
    AtspiAccessible* app = NULL;
    while (!(app = FindApplication(argv[1])) && TimeLeft()) Pause();
    if (!app) {
        printf("timeout: application %s\n", argv[1]);
        return 1;
    }
    AtspiAccessible* button = NULL;
    while (!(button = Find(app, ATSPI_ROLE_PUSH_BUTTON, "立即安装", 0)) && TimeLeft()) Pause();
    if (!button) {
        printf("timeout: push button 立即安装\n");
        return 1;
    }
    printf("push button 立即安装%s\n", Has(button, ATSPI_STATE_SHOWING) ? " showing" : "");
    AtspiAccessible* terms = Find(app, ATSPI_ROLE_CHECK_BOX, NULL, 0);
    if (terms) {
        gchar* name = atspi_accessible_get_name(terms, NULL);
        printf("check box %s%s\n", name, Has(terms, ATSPI_STATE_CHECKED) ? " checked" : "");
        g_free(name);
        g_object_unref(terms);
    }

    AtspiAction* action = atspi_accessible_get_action_iface(button);
    if (!action || !atspi_action_do_action(action, 0, NULL)) {
        printf("cannot click 立即安装\n");
        return 1;
    }
    g_object_unref(action);
    g_object_unref(button);

    while (TimeLeft()) {
        AtspiAccessible* bar = Find(app, ATSPI_ROLE_PROGRESS_BAR, NULL, 0);
        AtspiValue* value = bar ? atspi_accessible_get_value_iface(bar) : NULL;
        const gdouble now = value ? atspi_value_get_current_value(value, NULL) : 0;
        if (value) g_object_unref(value);
        if (bar) g_object_unref(bar);
        if (now > 0) {
            printf("progress %d\n", (int)now);
            g_object_unref(app);
            return 0;
        }
        Pause();
    }
    printf("timeout: progress\n");
    return 1;
}
