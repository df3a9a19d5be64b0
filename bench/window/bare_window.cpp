// The reference for the window benchmark: what a plain GTK 3 program does to
// show a window like the installer's. An undecorated 600x400 window, centred,
// that paints one picture (decoded before the window shows) and one line of
// CJK text. It reports its first frame like the installer does.
//
//   window-bench-bare PICTURE.png

#include <gtk/gtk.h>

#include <cstdio>

#include "skinui/gtk_first_frame.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr const char* kText = "欢迎安装 Vantyx音频剪辑软件";

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* picture = static_cast<cairo_surface_t*>(data);
    cairo_save(cr);
    cairo_scale(cr, static_cast<double>(kWidth) / cairo_image_surface_get_width(picture),
                static_cast<double>(kHeight) / cairo_image_surface_get_height(picture));
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 18");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, kText, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.26);
    cairo_move_to(cr, (kWidth - width) / 2.0, 250);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);
    cairo_surface_t* picture = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    skinui::ReportFirstFrameIfAsked();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare window");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(OnDraw), picture);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show(window);
    gtk_main();
    cairo_surface_destroy(picture);
    return 0;
}
