/*
 * Returns the bytes of a resource in the executable's own resource section, found by type name and
 * numeric id. An empty span is returned when the resource is absent or cannot be loaded. The
 * memory belongs to the loaded module and is not freed here.
 */
#include "platform/executable_resources.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace platform {

std::span<const unsigned char> ExecutableResource(std::string_view type, int id) {
    const std::wstring wideType = win32::Widen(type);
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), wideType.c_str());
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return {static_cast<const unsigned char*>(data), ::SizeofResource(nullptr, found)};
}

}  // namespace platform
