// The skin package: any bytes as the 7z archive read from memory, and a
// look-up in what it unpacked.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "skinui/skin_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto archive = skinui::SkinArchive::Open(std::span<const unsigned char>(data, size));
    if (archive) archive->Find("MainWnd.xml");
    return 0;
}
