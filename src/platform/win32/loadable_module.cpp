#include "platform/loadable_module.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

LoadableModule LoadableModule::Open(const std::string& path) {
    LoadableModule module;
    // Only the given file, and its own dependencies from its folder and the
    // system's: never a library of that name planted in the current folder.
    module.handle_ =
        ::LoadLibraryExW(win32::Widen(path).c_str(), nullptr,
                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module.handle_ == nullptr) {
        module.error_ = "cannot load " + path + ": " + win32::ErrorText(::GetLastError());
    }
    return module;
}

LoadableModule LoadableModule::OpenFromMemory(std::span<const unsigned char>,
                                              const std::string& name,
                                              const std::function<std::string()>&) {
    // The Windows programs are static and carry no module.
    LoadableModule module;
    module.error_ = "cannot load " + name + ": modules carried in memory are not loaded on Windows";
    return module;
}

void* LoadableModule::Symbol(const char* name) {
    if (handle_ == nullptr) return nullptr;
    FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
    if (address == nullptr) {
        error_ = std::string("no symbol ") + name + ": " + win32::ErrorText(::GetLastError());
        return nullptr;
    }
    return reinterpret_cast<void*>(address);
}

}  // namespace platform
