// The value notations of layout attributes: numbers, rectangles, sizes,
// points, colours, flags and image descriptions.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skinui/attribute_values.h"
#include "skinui/image_attributes.h"
#include "expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    skinui::ParseInt(text);
    skinui::ParseRect(text);
    skinui::ParseSize(text);
    skinui::ParsePoint(text);
    skinui::ParseColor(text);
    skinui::ParseBool(text);
    Expect(skinui::EqualsNoCase(skinui::AsciiLower(text), text));
    skinui::ImageAttributes::Parse(text);
    return 0;
}
