#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "skinui/geometry.h"

// Measures of how much device-pixel detail a picture has, for telling a
// picture drawn at twice the density from one enlarged to that size.
namespace skinui::testing {

// A picture as a function from device pixel to 0xRRGGBB.
using Pixels = std::function<uint32_t(int x, int y)>;

inline Pixels SurfacePixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    return [data, stride](int x, int y) { return data[y * stride + x] & 0xFFFFFFu; };
}

inline int ChannelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

// The aligned 2 x 2 blocks of `rect` (device pixels) whose four pixels are
// not all alike: none in a picture enlarged by repeating each pixel.
inline int DetailedBlocks(const Pixels& pixels, const Rect& rect) {
    int count = 0;
    for (int y = rect.top; y + 1 < rect.bottom; y += 2) {
        for (int x = rect.left; x + 1 < rect.right; x += 2) {
            const uint32_t p = pixels(x, y);
            if (ChannelDistance(p, pixels(x + 1, y)) > 8 ||
                ChannelDistance(p, pixels(x, y + 1)) > 8 ||
                ChannelDistance(p, pixels(x + 1, y + 1)) > 8) {
                ++count;
            }
        }
    }
    return count;
}

// Neighbouring pixels (across or down) that differ by more than half the
// range: edges that take one pixel, which smoothing an enlarged picture spreads.
inline int SteepEdges(const Pixels& pixels, const Rect& rect) {
    int count = 0;
    for (int y = rect.top; y + 1 < rect.bottom; ++y) {
        for (int x = rect.left; x + 1 < rect.right; ++x) {
            if (ChannelDistance(pixels(x, y), pixels(x + 1, y)) > 128) ++count;
            if (ChannelDistance(pixels(x, y), pixels(x, y + 1)) > 128) ++count;
        }
    }
    return count;
}

}  // namespace skinui::testing
