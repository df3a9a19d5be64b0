#include "skinui/image_painter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace skinui {

namespace {

// Stretched copies of parts of one image, made once at the size they are
// drawn at: repainting a stretched picture (a page background drawn at half
// its size) then only copies pixels instead of filtering the image again.
// They live as the image's user data, so they go with it.
struct ScaledPart {
    Rect src;
    int width;  // device pixels
    int height;
    double scale;
    // Where the copy lives: in our memory, or beside the drawings of a display
    // (an X pixmap), so that drawing it sends no pixels there.
    cairo_surface_type_t type;
    cairo_device_t* device;
    cairo_surface_t* surface;
};
struct ScaledParts {
    std::vector<ScaledPart> parts;
    // The whole image, unstretched, beside the drawings of each display it is
    // drawn on: parts drawn at their own size are copied from there.
    std::vector<ScaledPart> onDisplays;
    ~ScaledParts() {
        for (auto& part : parts) cairo_surface_destroy(part.surface);
        for (auto& copy : onDisplays) cairo_surface_destroy(copy.surface);
    }
};
const cairo_user_data_key_t kScaledPartsKey{};
// A picture is drawn at a few sizes at most; beyond that the oldest copy goes.
constexpr size_t kMaxScaledParts = 8;

// How much bigger device pixels are than user units for a drawing on `cr`,
// when that is the same on both axes, nothing rotates and whole user units
// are whole device pixels there; 0 otherwise.
double PixelScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double deviceX = 1, deviceY = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &deviceX, &deviceY);
    const double scale = m.xx * deviceX;
    if (m.xy != 0 || m.yx != 0 || m.yy * deviceY != scale || scale <= 0) return 0;
    const double x0 = m.x0 * deviceX, y0 = m.y0 * deviceY;
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || scale != std::floor(scale)) return 0;
    return scale;
}

// The copies kept with `image`, made on first use; nullptr when they cannot be kept.
ScaledParts* CopiesOf(cairo_surface_t* image) {
    auto* cache = static_cast<ScaledParts*>(cairo_surface_get_user_data(image, &kScaledPartsKey));
    if (cache) return cache;
    cache = new ScaledParts;
    if (cairo_surface_set_user_data(image, &kScaledPartsKey, cache, [](void* data) {
            delete static_cast<ScaledParts*>(data);
        }) != CAIRO_STATUS_SUCCESS) {
        delete cache;
        return nullptr;
    }
    return cache;
}

// The whole image, at its own size and density, beside the drawings of the
// display `target` belongs to (on X a pixmap), so that drawing it or a part of
// it there again sends no pixels and leaves the compositing to the display:
// each frame of an animation is then a copy on the display's side. nullptr
// when `target` is in our memory, has another density than the image, or the
// copy cannot be made.
cairo_surface_t* DisplayCopy(cairo_surface_t* image, cairo_surface_t* target) {
    const cairo_surface_type_t type = cairo_surface_get_type(target);
    if (type == CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    double imageX = 1, imageY = 1, targetX = 1, targetY = 1;
    cairo_surface_get_device_scale(image, &imageX, &imageY);
    cairo_surface_get_device_scale(target, &targetX, &targetY);
    if (imageX != targetX || imageY != targetY) return nullptr;
    ScaledParts* cache = CopiesOf(image);
    if (!cache) return nullptr;
    cairo_device_t* device = cairo_surface_get_device(target);
    for (const ScaledPart& copy : cache->onDisplays) {
        if (copy.type == type && copy.device == device) return copy.surface;
    }
    const int pixelsX = cairo_image_surface_get_width(image);
    const int pixelsY = cairo_image_surface_get_height(image);
    const int width = static_cast<int>(pixelsX / imageX),
              height = static_cast<int>(pixelsY / imageY);
    if (width <= 0 || height <= 0 || width * imageX != pixelsX || height * imageY != pixelsY) {
        return nullptr;
    }
    cairo_surface_t* copy =
        cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cache->onDisplays.push_back(
        ScaledPart{{0, 0, width, height}, pixelsX, pixelsY, imageX, type, device, copy});
    return copy;
}

// The image part `src` stretched to `width` x `height` user units at `scale`
// device pixels per unit, drawn the same way PaintPart draws it, for drawing
// onto `target`; nullptr when it cannot be made.
cairo_surface_t* ScaledCopy(cairo_surface_t* image, const Rect& src, int width, int height,
                            double scale, cairo_surface_t* target) {
    ScaledParts* cache = CopiesOf(image);
    if (!cache) return nullptr;
    const int pixelsX = static_cast<int>(width * scale), pixelsY = static_cast<int>(height * scale);
    double targetX = 1, targetY = 1;
    cairo_surface_get_device_scale(target, &targetX, &targetY);
    const cairo_surface_type_t type = cairo_surface_get_type(target);
    const bool onDisplay = type != CAIRO_SURFACE_TYPE_IMAGE && targetX == scale && targetY == scale;
    const ScaledPart wanted{src,
                            pixelsX,
                            pixelsY,
                            scale,
                            onDisplay ? type : CAIRO_SURFACE_TYPE_IMAGE,
                            onDisplay ? cairo_surface_get_device(target) : nullptr,
                            nullptr};
    for (const ScaledPart& part : cache->parts) {
        if (part.src == src && part.width == pixelsX && part.height == pixelsY &&
            part.scale == scale && part.type == wanted.type && part.device == wanted.device) {
            return part.surface;
        }
    }
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsX, pixelsY);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_surface_set_device_scale(copy, scale, scale);
    cairo_t* cr = cairo_create(copy);
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(image, src.left, src.top, src.Width(), src.Height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, static_cast<double>(src.Width()) / width,
                            static_cast<double>(src.Height()) / height);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
    cairo_destroy(cr);
    if (onDisplay) {
        cairo_surface_t* uploaded =
            cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
        if (cairo_surface_status(uploaded) == CAIRO_STATUS_SUCCESS) {
            cairo_t* upload = cairo_create(uploaded);
            cairo_set_source_surface(upload, copy, 0, 0);
            cairo_set_operator(upload, CAIRO_OPERATOR_SOURCE);
            cairo_paint(upload);
            cairo_destroy(upload);
            std::swap(copy, uploaded);
        }
        cairo_surface_destroy(uploaded);
    }
    if (cache->parts.size() >= kMaxScaledParts) {
        cairo_surface_destroy(cache->parts.front().surface);
        cache->parts.erase(cache->parts.begin());
    }
    ScaledPart made = wanted;
    made.surface = copy;
    cache->parts.push_back(made);
    return copy;
}

// Copies the image part `src` onto `dst`, stretched, or repeated along the tiled axes.
void PaintPart(cairo_t* cr, cairo_surface_t* image, const Rect& src, const Rect& dst, double alpha,
               bool xtiled, bool ytiled) {
    if (src.IsEmpty() || dst.IsEmpty()) return;
    const bool stretched = src.Width() != dst.Width() || src.Height() != dst.Height();
    // Pixel for pixel only when the image has the density of the target too.
    double imageScale = 1, targetScale = 1, unused = 1;
    cairo_surface_get_device_scale(image, &imageScale, &unused);
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &targetScale, &unused);
    if (!xtiled && !ytiled) {
        // From a copy kept in the form it is drawn in: stretched to the size
        // drawn, or unstretched on the display.
        const double scale = PixelScale(cr);
        cairo_surface_t* copy = nullptr;
        Point origin{dst.left, dst.top};
        if (scale > 0 && stretched && alpha == 1.0) {
            copy = ScaledCopy(image, src, dst.Width(), dst.Height(), scale,
                              cairo_get_group_target(cr));
        } else if (scale > 0 && !stretched && scale == imageScale) {
            copy = DisplayCopy(image, cairo_get_group_target(cr));
            origin = {dst.left - src.left, dst.top - src.top};
        }
        if (copy) {
            cairo_save(cr);
            cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
            cairo_clip(cr);
            cairo_set_source_surface(cr, copy, origin.x, origin.y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            return;
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(cr);
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(image, src.left, src.top, src.Width(), src.Height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    const double sx = xtiled ? 1.0 : static_cast<double>(src.Width()) / dst.Width();
    const double sy = ytiled ? 1.0 : static_cast<double>(src.Height()) / dst.Height();
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, sx, sy);
    cairo_matrix_translate(&matrix, -dst.left, -dst.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, (xtiled || ytiled) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    if (sx == 1.0 && sy == 1.0 && imageScale == targetScale) {
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    }
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
    cairo_restore(cr);
}

}  // namespace

void PaintImage(cairo_t* cr, cairo_surface_t* image, const Rect& control,
                const ImageAttributes& attributes) {
    if (!image || attributes.fade == 0) return;
    // The image's size in layout pixels: an image drawn for a denser screen
    // carries its density as device scale, and every measure below (the
    // margins too) is in layout pixels.
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(image, &scaleX, &scaleY);
    const int iw = static_cast<int>(cairo_image_surface_get_width(image) / scaleX);
    const int ih = static_cast<int>(cairo_image_surface_get_height(image) / scaleY);
    Rect target = control;
    if (attributes.dest) {
        target = Rect{control.left + attributes.dest->left, control.top + attributes.dest->top,
                      control.left + attributes.dest->right, control.top + attributes.dest->bottom}
                     .Intersect(control);
    }
    if (target.IsEmpty()) return;
    const double alpha = attributes.fade / 255.0;

    // Margins larger than the image or the target shrink to what fits.
    const int l = std::clamp(attributes.corner.left, 0, std::min(iw, target.Width()));
    const int t = std::clamp(attributes.corner.top, 0, std::min(ih, target.Height()));
    const int r = std::clamp(attributes.corner.right, 0, std::min(iw - l, target.Width() - l));
    const int b = std::clamp(attributes.corner.bottom, 0, std::min(ih - t, target.Height() - t));

    const int sx[4] = {0, l, iw - r, iw};
    const int sy[4] = {0, t, ih - b, ih};
    const int dx[4] = {target.left, target.left + l, target.right - r, target.right};
    const int dy[4] = {target.top, target.top + t, target.bottom - b, target.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool middle = row == 1 && col == 1;
            if (middle && attributes.hole) continue;
            const Rect src{sx[col], sy[row], sx[col + 1], sy[row + 1]};
            const Rect dst{dx[col], dy[row], dx[col + 1], dy[row + 1]};
            // Corners keep their size; the tiled axes repeat along edges and middle.
            const bool xt = attributes.xtiled && col == 1;
            const bool yt = attributes.ytiled && row == 1;
            PaintPart(cr, image, src, dst, alpha, xt, yt);
        }
    }
}

}  // namespace skinui
