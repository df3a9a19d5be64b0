// Window layouts: any bytes as the XML of a layout, built into controls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "skinui/layout_builder.h"
#include "skinui/paint_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    skinui::PaintManager manager;
    const std::unique_ptr<skinui::Control> root = skinui::BuildLayout(xml, manager, nullptr);
    return 0;
}
