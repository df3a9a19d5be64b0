#include "platform/guid.h"

#include <objbase.h>

namespace platform {

std::array<uint8_t, 16> NewGuidBytes() {
    GUID id{};
    ::CoCreateGuid(&id);
    // The text order: the first three fields big-endian, then the eight bytes.
    std::array<uint8_t, 16> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(id.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<uint8_t>(id.Data2 >> 8);
    bytes[5] = static_cast<uint8_t>(id.Data2);
    bytes[6] = static_cast<uint8_t>(id.Data3 >> 8);
    bytes[7] = static_cast<uint8_t>(id.Data3);
    for (int i = 0; i < 8; ++i) bytes[8 + i] = id.Data4[i];
    return bytes;
}

}  // namespace platform
