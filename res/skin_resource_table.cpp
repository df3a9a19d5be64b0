// Enters the packed skin into the program's resource table as ("ZIPRES", 147),
// its pictures for double-density screens as ("ZIPRES@2X", 147) and the
// program's icon as ("ICON", 145). Programs link this object to carry
// the skin.

#include "platform/embedded_resources.h"

extern "C" const unsigned char vantyx_resource_zipres_147_begin[];
extern "C" const unsigned char vantyx_resource_zipres_147_end[];
extern "C" const unsigned char vantyx_resource_zipres2x_147_begin[];
extern "C" const unsigned char vantyx_resource_zipres2x_147_end[];
extern "C" const unsigned char vantyx_resource_icon_145_begin[];
extern "C" const unsigned char vantyx_resource_icon_145_end[];

namespace {

const bool kRegistered = [] {
    platform::RegisterResource("ZIPRES", 147,
                               {vantyx_resource_zipres_147_begin, vantyx_resource_zipres_147_end});
    platform::RegisterResource(
        "ZIPRES@2X", 147, {vantyx_resource_zipres2x_147_begin, vantyx_resource_zipres2x_147_end});
    platform::RegisterResource("ICON", 145,
                               {vantyx_resource_icon_145_begin, vantyx_resource_icon_145_end});
    return true;
}();

}  // namespace
