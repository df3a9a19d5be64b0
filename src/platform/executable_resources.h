#pragma once

#include <span>
#include <string_view>

namespace platform {

// A resource of the executable file's own resource section (type, id): on
// Windows the ones the resource compiler put there; other systems have no
// such section, and find none.
std::span<const unsigned char> ExecutableResource(std::string_view type, int id);

}  // namespace platform
