#include "platform/loadable_module.h"

#include <dlfcn.h>

namespace platform {

LoadableModule LoadableModule::Open(const std::string& path) {
    LoadableModule module;
    // RTLD_LOCAL: the module's libraries are not seen by later lookups of the
    // program's own; RTLD_NOW: a missing symbol fails here, not in the middle
    // of a call.
    module.handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle_ == nullptr) {
        const char* error = ::dlerror();
        module.error_ = error != nullptr ? error : "cannot open " + path;
    }
    return module;
}

void* LoadableModule::Symbol(const char* name) {
    if (handle_ == nullptr) return nullptr;
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        const char* error = ::dlerror();
        error_ = error != nullptr ? error : std::string("no symbol ") + name;
    }
    return address;
}

}  // namespace platform
