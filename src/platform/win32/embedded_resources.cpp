/*
 * Looks up binary resources by type name and numeric id, first among those registered at run time
 * and then in the executable's resource section. Registered entries live in one process-wide table
 * guarded by a mutex. Only spans are stored, so the registered bytes must outlive every lookup.
 */
#include "platform/embedded_resources.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

struct Entry {
    std::string type;
    int id;
    std::span<const unsigned char> data;
};

struct Table {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Table& Resources() {
    static Table table;
    return table;
}

// A resource of the executable's own resource section.
std::span<const unsigned char> ModuleResource(std::string_view type, int id) {
    const std::wstring wideType = win32::Widen(type);
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), wideType.c_str());
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    // Resource memory stays mapped while the module is loaded, so the span needs no release.
    return {static_cast<const unsigned char*>(data), ::SizeofResource(nullptr, found)};
}

}  // namespace

void RegisterResource(std::string_view type, int id, std::span<const unsigned char> data) {
    Table& table = Resources();
    std::lock_guard lock(table.mutex);
    // Duplicates are appended rather than replaced, and a lookup returns the earliest registered
    // match.
    table.entries.push_back({std::string(type), id, data});
}

std::span<const unsigned char> FindResource(std::string_view type, int id) {
    {
        Table& table = Resources();
        std::lock_guard lock(table.mutex);
        const std::string wanted(type);
        for (const Entry& entry : table.entries) {
            // Type names compare without regard to case; the id must match exactly.
            if (entry.id == id && ::_stricmp(entry.type.c_str(), wanted.c_str()) == 0) {
                return entry.data;
            }
        }
    }
    // The executable is searched only when no registered entry matches. An empty span means not
    // found.
    return ModuleResource(type, id);
}

}  // namespace platform
