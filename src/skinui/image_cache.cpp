/*
 * Loads skin pictures by name and keeps them decoded as ARGB32 Cairo surfaces, keyed by name, mask
 * and density. Get first looks for the "@2x" picture when the scale is 2 or more, trying the dense
 * archive and then the window's archive or folder. It falls back to the plain picture otherwise.
 * Load picks the source, DecodePng turns PNG bytes into a surface, and ApplyMask rewrites pixels
 * in place, so each mask gets its own cached surface. Names that fail are recorded in missing_ and
 * never loaded again; all cached surfaces are destroyed with the cache.
 */
#include "skinui/image_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/debug_log.h"
#include "platform/file_contents.h"
#include "skinui/predecoded_pictures.h"
#include "skinui/skin_archive.h"

namespace skinui {

namespace {

// Read cursor over an in-memory PNG buffer, handed to Cairo's stream reader as its closure.
struct PngReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Comparing the bytes left rather than pos + length cannot overflow, since pos only advances
    // after this check and so never passes size. A short read fails the whole decode.
    if (reader->size - reader->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Clears every fully opaque pixel whose RGB equals the mask's low 24 bits; the mask's top byte is
// ignored. For example, mask 0xFFFF00FF turns opaque magenta pixels 0xFFFF00FF into 0.
void ApplyMask(cairo_surface_t* surface, uint32_t mask) {
    // Flush before touching the pixels directly, and mark the surface dirty afterwards, so that
    // Cairo's view and the raw data agree.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t rgb = mask & 0x00FFFFFF;
    for (int y = 0; y < height; ++y) {
        // Rows are addressed by stride, which can be wider than width * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Only opaque pixels carry their colour unchanged by premultiplying.
            if ((row[x] >> 24) == 0xFF && (row[x] & 0x00FFFFFF) == rgb) row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

ImageCache::~ImageCache() {
    for (auto& [key, surface] : images_) {
        if (surface) cairo_surface_destroy(surface);
    }
}

cairo_surface_t* ImageCache::DecodePng(const unsigned char* data, size_t size) {
    PngReader reader{data, size, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // On failure Cairo still returns an error surface, which must be destroyed too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // A private ARGB copy, so that masking never touches a shared surface.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = argb;
    }
    return surface;
}

// Inserts "@2x" before the extension of the last path component. A dot inside a folder name, or a
// leading dot in the file name, is not taken as an extension: "img.d/pic" gives "img.d/pic@2x" and
// ".hidden" gives ".hidden@2x".
std::string ImageCache::DoubleDensityName(std::string_view name) {
    const size_t folder = name.find_last_of("/\\");
    const size_t stem = folder == std::string_view::npos ? 0 : folder + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= stem) dot = name.size();
    return std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
}

// With an archive, a predecoded surface is taken first, else the archive's bytes are decoded;
// there is no fallback to the folder. Without an archive, the file is read from folder_ + name,
// with backslashes turned into slashes.
cairo_surface_t* ImageCache::Load(const std::string& name, const SkinArchive* archive) const {
    if (archive) {
        if (cairo_surface_t* ready = predecoded_pictures::Take(name, archive)) return ready;
        const auto* bytes = archive->Find(name);
        return bytes ? DecodePng(bytes->data(), bytes->size()) : nullptr;
    }
    std::string path = folder_ + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto contents = platform::ReadFileContents(path);
    return contents ? DecodePng(reinterpret_cast<const unsigned char*>(contents->data()),
                                contents->size())
                    : nullptr;
}

cairo_surface_t* ImageCache::Get(std::string_view name, std::optional<uint32_t> mask) {
    if (name.empty()) return nullptr;
    // Bit 32 marks that a mask is present, so black (mask 0) stays distinct from no mask (key 0).
    // For example, mask 0x00FF00FF gives the key 0x1_00FF00FF.
    const uint64_t maskKey = mask ? (1ull << 32) | *mask : 0;
    const std::string plain(name);
    if (scale_ >= 2) {
        const auto key = std::make_tuple(plain, maskKey, 2);
        if (const auto it = images_.find(key); it != images_.end()) return it->second;
        // A name without its dense picture is tried once; the plain one stands in.
        const auto none = std::make_tuple(plain, maskKey, 0);
        if (!images_.count(none)) {
            const std::string denseName = DoubleDensityName(name);
            const SkinArchive* denseArchive = openDense_ ? openDense_() : nullptr;
            cairo_surface_t* dense = denseArchive ? Load(denseName, denseArchive) : nullptr;
            // The window's own archive or folder is tried when there is no dense archive or it
            // lacks the name.
            if (!dense) dense = Load(denseName, archive_);
            if (dense) {
                if (mask) ApplyMask(dense, *mask);
                // A device scale of 2 makes the surface's layout size half its pixel size.
                cairo_surface_set_device_scale(dense, 2, 2);
                images_.emplace(key, dense);
                return dense;
            }
            // The density-0 entry holds nullptr only to mark the failed dense lookup; the
            // destructor skips null surfaces.
            images_.emplace(none, nullptr);
        }
    }
    const auto key = std::make_tuple(plain, maskKey, 1);
    if (const auto it = images_.find(key); it != images_.end()) return it->second;
    // missing_ is keyed by name alone, so a name that failed is not retried under another mask.
    if (missing_.count(plain)) return nullptr;

    cairo_surface_t* surface = Load(plain, archive_);
    if (!surface) {
        DEBUG_LOG("image not found: %s", plain.c_str());
        // The value is the count before insertion, giving the order in which names were first
        // asked for: 0, 1, 2 and so on.
        missing_.emplace(plain, static_cast<int>(missing_.size()));
        return nullptr;
    }
    if (mask) ApplyMask(surface, *mask);
    images_.emplace(key, surface);
    return surface;
}

}  // namespace skinui
