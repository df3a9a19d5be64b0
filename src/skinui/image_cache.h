#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace skinui {

class SkinArchive;

// Decoded images of one window, by file name. Names are looked up in the skin
// archive when the window has one, else below the resource folder. A name that
// cannot be found or decoded is remembered as missing and yields nullptr.
//
// At a scale of 2 or more the image drawn for that density, "name@2x.png"
// (in the dense archive when there is one, else beside "name.png"), is
// taken when it exists: its surface carries a device
// scale of 2, so Cairo draws it at the layout size of the plain image and
// callers keep working in layout pixels. Without one the plain image is used
// and Cairo scales it.
class ImageCache {
  public:
    ImageCache() = default;
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    void SetArchive(const SkinArchive* archive) { archive_ = archive; }
    // Where the "@2x" images of the archive are, opened on the first use at scale 2.
    void SetDenseArchive(std::function<const SkinArchive*()> open) { openDense_ = std::move(open); }
    void SetResourceFolder(std::string folder) { folder_ = std::move(folder); }
    // Device pixels per layout pixel of the window the images are drawn in.
    void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }
    int GetScale() const { return scale_; }

    // The decoded image (owned by the cache), with pixels of the mask colour's
    // RGB made transparent when a mask is given.
    cairo_surface_t* Get(std::string_view name, std::optional<uint32_t> mask = std::nullopt);

    // Names asked for that could not be loaded, in the order first asked.
    const std::map<std::string, int>& Missing() const { return missing_; }

    // Decodes PNG bytes; nullptr when they are not a PNG.
    static cairo_surface_t* DecodePng(const unsigned char* data, size_t size);

    // The name of the image drawn at twice the density: res\a.png -> res\a@2x.png.
    static std::string DoubleDensityName(std::string_view name);

  private:
    cairo_surface_t* Load(const std::string& name, const SkinArchive* archive) const;

    const SkinArchive* archive_ = nullptr;
    std::function<const SkinArchive*()> openDense_;
    std::string folder_;
    int scale_ = 1;
    // By name, mask and density (1 or 2).
    std::map<std::tuple<std::string, uint64_t, int>, cairo_surface_t*> images_;
    std::map<std::string, int> missing_;
};

}  // namespace skinui
