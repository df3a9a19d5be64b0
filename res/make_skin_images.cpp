// make-skin-images: draws every picture of the installer's skin into a folder.
// The build runs it and packs its output together with the layouts, so the
// repository holds the recipe for the pictures rather than the pictures.
// Each picture is drawn twice: "name.png" at its layout size and "name@2x.png"
// at twice that size for screens of double density, both from the same
// drawing in layout units.
//
//   make-skin-images [--no-labels] OUTPUT_FOLDER
//
// --no-labels leaves the words off the pictures (button faces, the consent
// tip) for a skin whose layouts carry them as translatable texts.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The family every text is set in; it is passed by name, so the pictures depend on which fonts are
// installed where the build runs.
constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

// False when the layouts carry the labels themselves (--no-labels).
bool gDrawLabels = true;

// A colour with components from 0 to 1, as cairo takes them; alpha defaults to opaque, so a
// transparent colour is written out as {0, 0, 0, 0}.
struct Rgba {
    double r, g, b, a = 1.0;
};

// Splits a 0xRRGGBB value into thirds and scales each to 0..1: 0x1E90FF gives r = 30/255 ≈ 0.118,
// g = 144/255 ≈ 0.565 and b = 1.0.
Rgba Hex(unsigned rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

void SetColor(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Builds only the path and leaves filling or stroking to the caller. The radius is capped at half
// the shorter side, so an 8-high bar with radius 4 gets fully round ends. The new sub-path keeps
// the outline from joining a line already open on the context.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Text centred in the rectangle (x, y, w, h).
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                 int pixelSize, bool bold, const Rgba& color) {
    // The layout is made from the drawing context, so it takes that context's device scale and the
    // glyphs are rasterised at the picture's real density.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFontFamily);
    // The size is absolute, in layout units; under a device scale of 2 the same value gives glyphs
    // twice as many pixels high.
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    SetColor(cr, color);
    // Centres the text's extents in the box: a 28-wide, 20-high text in a 76 x 32 box starts at
    // (24, 6).
    cairo_move_to(cr, x + (w - tw) / 2.0, y + (h - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// The densities every skin picture is drawn at, and the file each goes to.
constexpr int kSkinScales[] = {1, 2};

fs::path ScaledName(const fs::path& file, int scale) {
    if (scale == 1) return file;
    fs::path scaled = file;
    scaled.replace_filename(file.stem().string() + "@" + std::to_string(scale) + "x" +
                            file.extension().string());
    return scaled;
}

// Draws one picture of w x h layout units at `scale` device pixels per unit:
// the drawing and its text are rendered at the device resolution, not enlarged.
bool SaveAt(const fs::path& file, int w, int h, int scale,
            const std::function<void(cairo_t*)>& draw) {
    // Creates nested folders such as the animation's frame folder before the first picture is
    // written into them.
    fs::create_directories(file.parent_path());
    // The surface is sized in device pixels, and the device scale lets `draw` keep working in
    // layout units: a 1201 x 801 picture at scale 2 is 2402 x 1602 pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    // Each call gets a fresh context, so a drawing runs once per scale and must not rely on state
    // left by an earlier call.
    draw(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "make-skin-images: cannot write %s\n", file.c_str());
    return ok;
}

// A skin picture at every density in kSkinScales.
bool Save(const fs::path& file, int w, int h, const std::function<void(cairo_t*)>& draw) {
    bool ok = true;
    // With &= every density is still attempted after one fails, and the result is false if any of
    // them failed.
    for (const int scale : kSkinScales) ok &= SaveAt(ScaledName(file, scale), w, h, scale, draw);
    return ok;
}

// A button face: a rounded, filled rectangle with centred text. State 0 is
// normal, 1 hot (lighter), 2 pushed (darker).
struct Face {
    // The text colour is used only while labels are drawn; the border defaults to transparent, so
    // its stroke leaves no mark.
    Rgba fill;
    Rgba text;
    Rgba border{0, 0, 0, 0};
    double radius = 4;
    int fontSize = 16;
};

// Hot multiplies each channel by 1.12 and pushed by 0.85, clamping at 1; alpha is kept. For
// 0x1E90FF, hot gives g ≈ 0.633 while b stays 1.0, and pushed gives b = 0.85.
Rgba Shade(const Rgba& c, int state) {
    const double f = state == 1 ? 1.12 : state == 2 ? 0.85 : 1.0;
    return {std::min(1.0, c.r * f), std::min(1.0, c.g * f), std::min(1.0, c.b * f), c.a};
}

bool SaveButton(const fs::path& file, int w, int h, const std::string& text, const Face& face,
                int state) {
    return Save(file, w, h, [&](cairo_t* cr) {
        // The half-unit inset keeps the 1-unit border, which is centred on the path, inside the
        // picture; fill_preserve keeps the path so the border can be stroked along it.
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, face.radius);
        SetColor(cr, Shade(face.fill, state));
        cairo_fill_preserve(cr);
        SetColor(cr, face.border);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Under --no-labels the face is still drawn and only its words are left off.
        if (gDrawLabels) CentredText(cr, text, 0, 0, w, h, face.fontSize, false, face.text);
    });
}

// A 24 x 24 title button glyph: 'x' for close, '-' for minimise.
bool SaveGlyph(const fs::path& file, bool close, const Rgba& color, const Rgba& back) {
    return Save(file, 24, 24, [&](cairo_t* cr) {
        // A background is painted only when its alpha is above zero, which leaves the normal
        // state's background transparent.
        if (back.a > 0) {
            RoundedRect(cr, 0, 0, 24, 24, 4);
            SetColor(cr, back);
            cairo_fill(cr);
        }
        SetColor(cr, color);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The close cross joins the corners of a 10 x 10 square centred in the 24 x 24 glyph; the
        // minus sign runs along that square's middle.
        if (close) {
            cairo_move_to(cr, 7, 7);
            cairo_line_to(cr, 17, 17);
            cairo_move_to(cr, 17, 7);
            cairo_line_to(cr, 7, 17);
        } else {
            cairo_move_to(cr, 7, 12.5);
            cairo_line_to(cr, 17, 12.5);
        }
        cairo_stroke(cr);
    });
}

// A 16 x 16 chevron pointing left or right.
bool SaveArrow(const fs::path& file, bool left, const Rgba& color) {
    return Save(file, 16, 16, [&](cairo_t* cr) {
        SetColor(cr, color);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The right-pointing chevron mirrors the left one about x = 8 (tip 5 against 11, arms 10
        // against 6), so the two line up when swapped.
        const double tip = left ? 5 : 11, back = left ? 10 : 6;
        cairo_move_to(cr, back, 3);
        cairo_line_to(cr, tip, 8);
        cairo_line_to(cr, back, 13);
        cairo_stroke(cr);
    });
}

// The product's mark: a small waveform inside a rounded square.
void DrawMark(cairo_t* cr, double x, double y, double size) {
    // The corner radius is 22 % of the side. The six bars sit at 0.2 to 0.8 of the width, 0.12
    // apart, with heights given as fractions of the side and centred vertically. All bars are
    // stroked in one call, 7 % of the side wide: at size 24 they run from x = 4.8 to 19.2, each
    // 1.68 wide.
    RoundedRect(cr, x, y, size, size, size * 0.22);
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + size, y + size);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.0, 0.64, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.24, 0.33, 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double heights[] = {0.2, 0.45, 0.7, 0.35, 0.55, 0.25};
    for (int i = 0; i < 6; ++i) {
        const double cx = x + size * (0.2 + 0.12 * i), hh = size * heights[i] / 2;
        cairo_move_to(cr, cx, y + size / 2 - hh);
        cairo_line_to(cr, cx, y + size / 2 + hh);
    }
    cairo_stroke(cr);
}

// Writes under res/common, res/mainWnd and res/MessageBoxWnd. Every picture is attempted whatever
// failed before it, and the result is false if any failed.
bool DrawAll(const fs::path& out) {
    const fs::path common = out / "res" / "common";
    const fs::path main = out / "res" / "mainWnd";
    const fs::path box = out / "res" / "MessageBoxWnd";
    bool ok = true;

    // Title buttons of the main window (normal, hot, pushed).
    const Rgba titleGlyph = Hex(0x5A6275);
    // The numbers 1, 2 and 3 in the file names are the normal, hot and pushed states.
    ok &= SaveGlyph(common / "closebtn1.png", true, titleGlyph, {0, 0, 0, 0});
    ok &= SaveGlyph(common / "closebtn2.png", true, Hex(0xFFFFFF), Hex(0xE8473C));
    ok &= SaveGlyph(common / "closebtn3.png", true, Hex(0xFFFFFF), Hex(0xC23A30));
    ok &= SaveGlyph(common / "minbtn1.png", false, titleGlyph, {0, 0, 0, 0});
    ok &= SaveGlyph(common / "minbtn2.png", false, titleGlyph, Hex(0x000000, 0.08));
    // Dialog close button (normal, hot, pushed, disabled).
    ok &= SaveGlyph(common / "closebtnM_1.png", true, Hex(0x999999), {0, 0, 0, 0});
    ok &= SaveGlyph(common / "closebtnM_2.png", true, Hex(0x333333), Hex(0x000000, 0.06));
    ok &= SaveGlyph(common / "closebtnM_3.png", true, Hex(0x111111), Hex(0x000000, 0.12));
    ok &= SaveGlyph(common / "closebtnM_4.png", true, Hex(0xDDDDDD), {0, 0, 0, 0});
    // An icon the layouts do not use.
    ok &= Save(common / "icon.png", 24, 24, [](cairo_t* cr) { DrawMark(cr, 0, 0, 24); });

    // The fields are given in order: fill, text, border, radius, font size.
    const Face blue{Hex(0x1E90FF), Hex(0xFFFFFF), {0, 0, 0, 0}, 4, 14};
    const Face grey{Hex(0xF3F5F9), Hex(0x555C78), Hex(0xD5D9E2), 4, 14};
    // s is the Shade state, and s + 1 gives the number in the file name.
    for (int s = 0; s < 3; ++s) {
        const std::string n = std::to_string(s + 1);
        ok &= SaveButton(common / ("yesbtn" + n + ".png"), 76, 32, "是", blue, s);
        ok &= SaveButton(common / ("nobtn" + n + ".png"), 76, 32, "否", grey, s);
    }

    // Main window backgrounds: one picture, four pages.
    for (int i = 1; i <= 4; ++i) {
        // All four page backgrounds come from the same drawing.
        ok &= Save(main / ("bg" + std::to_string(i) + ".png"), 1201, 801, [](cairo_t* cr) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 801);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.91, 0.95, 1.0);
            cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 1.0, 1.0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
            // Soft circles in the upper right corner.
            const double circles[][4] = {{1050, 60, 260, 0.10},
                                         {900, -40, 180, 0.08},
                                         {1150, 300, 140, 0.06},
                                         {120, 760, 220, 0.05}};
            // Each row is {centre x, centre y, radius, alpha}. Each circle is filled on its own,
            // so where they overlap their alphas add up, and a centre outside the picture leaves
            // only part of its circle.
            for (const auto& c : circles) {
                cairo_arc(cr, c[0], c[1], c[2], 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0.0, 0.45, 0.95, c[3]);
                cairo_fill(cr);
            }
        });
    }
    // A 56-unit mark at y = 4 leaves 4 units above and below in the 64-high picture; the text box
    // starts 10 units after the mark and runs to the right edge (66 + 323 = 389).
    ok &= Save(main / "logo.png", 389, 64, [](cairo_t* cr) {
        DrawMark(cr, 0, 4, 56);
        CentredText(cr, "Vantyx音频剪辑软件", 66, 0, 323, 64, 34, true, Hex(0x1F2D45));
    });
    ok &= Save(main / "ilogo.png", 147, 24, [](cairo_t* cr) {
        DrawMark(cr, 0, 0, 24);
        CentredText(cr, "Vantyx音频剪辑", 28, 0, 119, 24, 14, false, Hex(0x444444));
    });
    // A radius of 23 is half the 46-unit height, so the install button is a pill; the capped
    // radius in RoundedRect keeps the 47-high button the same shape.
    const Face install{Hex(0x1E90FF), Hex(0xFFFFFF), {0, 0, 0, 0}, 23, 18};
    const Face edit{Hex(0xFFFFFF), Hex(0x1E90FF), Hex(0x1E90FF), 4, 16};
    for (int s = 0; s < 3; ++s) {
        const std::string n = std::to_string(s + 1);
        ok &= SaveButton(main / ("installBtn" + n + ".png"), 200, 46, "立即安装", install, s);
        ok &= SaveButton(main / ("experienceBtn" + n + ".png"), 200, 47, "立即体验", install, s);
        ok &= SaveButton(main / ("editpathBtn" + n + ".png"), 80, 36, "修改", edit, s);
        // The arrow is grey in the normal state and darker when hot or pushed.
        const Rgba arrow = s == 0 ? Hex(0x888888) : Hex(0x464251);
        ok &= SaveArrow(main / ("backBtn" + n + ".png"), true, arrow);
        ok &= SaveArrow(main / ("customeBtn" + n + ".png"), false, arrow);
    }
    ok &= Save(main / "Cb1.png", 14, 14, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 13, 13, 2);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0xB4BAC8));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
    ok &= Save(main / "Cb2.png", 14, 14, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0, 14, 14, 2);
        SetColor(cr, Hex(0x1E90FF));
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.8);
        cairo_move_to(cr, 3.2, 7.2);
        cairo_line_to(cr, 6, 10);
        cairo_line_to(cr, 11, 4);
        cairo_stroke(cr);
    });
    // The bubble is 26 high, with a pointer below it reaching down to 32, and both are filled in
    // one call. The label is centred in the bubble alone, not in the whole picture.
    ok &= Save(main / "tipLbl.png", 116, 32, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0, 116, 26, 4);
        cairo_move_to(cr, 14, 26);
        cairo_line_to(cr, 20, 32);
        cairo_line_to(cr, 26, 26);
        SetColor(cr, Hex(0x3A3F4E, 0.9));
        cairo_fill(cr);
        if (gDrawLabels) {
            CentredText(cr, "请阅读后勾选同意", 0, 0, 116, 26, 12, false, Hex(0xFFFFFF));
        }
    });
    ok &= Save(main / "installDirEdit.png", 340, 36, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 339, 35, 3);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0xCDD3DE));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
    // The empty track and the filled bar share one size, so the filled one can be laid over the
    // track.
    ok &= Save(main / "installPrg1.png", 410, 8, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0, 410, 8, 4);
        SetColor(cr, Hex(0xDDE3EE));
        cairo_fill(cr);
    });
    ok &= Save(main / "installPrg2.png", 410, 8, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0, 410, 8, 4);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 410, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.0, 0.64, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.45, 1.0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    ok &= Save(main / "finished.png", 60, 60, [](cairo_t* cr) {
        cairo_arc(cr, 30, 30, 30, 0, 2 * M_PI);
        SetColor(cr, Hex(0x22C07A));
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 17, 31);
        cairo_line_to(cr, 26, 40);
        cairo_line_to(cr, 43, 21);
        cairo_stroke(cr);
    });
    // The installing animation: a ring with a bright arc going round once in 63 frames.
    for (int frame = 0; frame < 63; ++frame) {
        ok &= Save(main / "installBtnAnimate" / (std::to_string(frame) + ".png"), 200, 200,
                   [frame](cairo_t* cr) {
                       cairo_set_line_width(cr, 10);
                       // The stroke also clears the path, so the bright arc that follows starts a
                       // new path instead of being joined to the ring.
                       cairo_arc(cr, 100, 100, 80, 0, 2 * M_PI);
                       SetColor(cr, Hex(0xDDE8F7));
                       cairo_stroke(cr);
                       // Frame 0 starts at the top (−π/2), and each frame moves the start on by
                       // 2π/63; the arc spans 0.6π. Frame 21 starts at −π/2 + 2π/3 = π/6.
                       const double start = -M_PI / 2 + 2 * M_PI * frame / 63.0;
                       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                       cairo_arc(cr, 100, 100, 80, start, start + M_PI * 0.6);
                       SetColor(cr, Hex(0x1E90FF));
                       cairo_stroke(cr);
                       // A 60-unit mark at (70, 70) is centred on the ring's centre, (100, 100).
                       DrawMark(cr, 70, 70, 60);
                   });
    }

    // Dialog buttons and icons.
    for (int s = 0; s < 3; ++s) {
        const std::string n = std::to_string(s + 1);
        ok &= SaveButton(box / ("openBtn" + n + ".png"), 76, 32, "打开软件", grey, s);
        ok &= SaveButton(box / ("latestBtn" + n + ".png"), 100, 32, "安装最新版本", blue, s);
    }
    ok &= SaveButton(box / "tryBtn.png", 76, 32, "稍后再试", grey, 0);
    ok &= SaveButton(box / "reinstallBtn.png", 76, 32, "重新安装", blue, 0);
    const struct {
        const char* name;
        unsigned color;
        const char* glyph;
    } icons[] = {{"icoQuest.png", 0x1E90FF, "?"},
                 {"icoWarn.png", 0xF5A623, "!"},
                 {"icoNetwork.png", 0x8A94A6, "~"}};
    for (const auto& icon : icons) {
        // The lambda holds the loop's icon by reference; this works because Save runs the drawing
        // before the loop moves on.
        ok &= Save(box / icon.name, 40, 40, [&](cairo_t* cr) {
            cairo_arc(cr, 20, 20, 20, 0, 2 * M_PI);
            SetColor(cr, Hex(icon.color));
            cairo_fill(cr);
            CentredText(cr, icon.glyph, 0, 0, 40, 40, 26, true, Hex(0xFFFFFF));
        });
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The icon is one 64 x 64 picture at scale 1, with no "@2x" copy, and the skin pictures are
    // not drawn.
    if (argc == 3 && std::string_view(argv[1]) == "--icon") {
        // The program's own icon: the mark, large enough for window lists.
        return SaveAt(argv[2], 64, 64, 1, [](cairo_t* cr) { DrawMark(cr, 0, 0, 64); }) ? 0 : 1;
    }
    // --no-labels is accepted only as the first of two arguments; shifting argv leaves the folder
    // at argv[1] for the check below.
    if (argc == 3 && std::string_view(argv[1]) == "--no-labels") {
        gDrawLabels = false;
        --argc;
        ++argv;
    }
    // Every other form of the command line gets the usage message and exit status 2.
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make-skin-images [--no-labels] OUTPUT_FOLDER | --icon FILE.png\n");
        return 2;
    }
    // Exit status 0 only when every skin picture was written.
    return DrawAll(argv[1]) ? 0 : 1;
}
