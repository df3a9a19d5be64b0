#include "platform/embedded_resources.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/executable_resources.h"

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

// Built on first use, so that registrations from static initialisers in any
// order find it.
Table& Resources() {
    static Table table;
    return table;
}

// Resource types compare without regard to the case of ASCII letters.
bool SameType(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

void RegisterResource(std::string_view type, int id, std::span<const unsigned char> data) {
    Table& table = Resources();
    std::lock_guard lock(table.mutex);
    table.entries.push_back({std::string(type), id, data});
}

std::span<const unsigned char> FindResource(std::string_view type, int id) {
    {
        Table& table = Resources();
        std::lock_guard lock(table.mutex);
        for (const Entry& entry : table.entries) {
            if (entry.id == id && SameType(entry.type, type)) return entry.data;
        }
    }
    return ExecutableResource(type, id);
}

}  // namespace platform
