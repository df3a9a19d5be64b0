#include "platform/executable_resources.h"

namespace platform {

// ELF programs carry their resources as linked data, registered at start-up.
std::span<const unsigned char> ExecutableResource(std::string_view, int) {
    return {};
}

}  // namespace platform
