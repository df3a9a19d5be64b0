#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace skinui {

class SkinArchive;

// Pictures of a skin archive decoded ahead of their first use, on the start-up
// thread (SkinPreload), so that the first paint of a window finds its
// background ready instead of decoding it on the critical path. Process-wide
// and thread-safe.
//
// Expect() announces names before the decoding thread starts. Take() of a
// name that thread is decoding waits for it, and hands the surface over once;
// a name it has not begun yet, a second Take(), or one for another archive
// finds nothing, and the caller decodes the picture itself.
namespace predecoded_pictures {

void Expect(const std::vector<std::string>& names);

// Decodes the announced names from `archive` (which may be nullptr: then
// every name is published as missing) and publishes them.
void DecodeExpected(const SkinArchive* archive);

// The picture decoded from `archive` under `name` (any spelling the archive
// accepts), now owned by the caller; nullptr when there is none.
cairo_surface_t* Take(std::string_view name, const SkinArchive* archive);

// Releases what nobody took; the next Expect() starts afresh.
void Discard();

}  // namespace predecoded_pictures

}  // namespace skinui
