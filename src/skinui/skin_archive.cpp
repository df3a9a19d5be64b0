#include "skinui/skin_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "app/debug_log.h"
#include "platform/embedded_resources.h"
#include "skinui/attribute_values.h"

namespace skinui {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The skin is ours and about a megabyte unpacked; an archive that declares or
// unpacks more than this is damaged, and must not make us allocate it.
constexpr la_int64_t kMaxEntryBytes = 16 * 1024 * 1024;
constexpr size_t kMaxTotalBytes = 64 * 1024 * 1024;

std::mutex g_sharedMutex;
int g_sharedOpens = 0;
// By resource type (lower case) and id; an entry once the resource was found.
std::map<std::pair<std::string, int>, std::unique_ptr<SkinArchive>> g_shared;

}  // namespace

std::string SkinArchive::NormaliseName(std::string_view name) {
    std::string slashed(name);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    gchar* folded = g_utf8_casefold(slashed.c_str(), static_cast<gssize>(slashed.size()));
    std::string out(folded ? folded : "");
    g_free(folded);
    return out;
}

std::unique_ptr<SkinArchive> SkinArchive::Open(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_filter_all(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        DEBUG_LOG("cannot open the skin archive: %s", archive_error_string(reader.get()));
        return nullptr;
    }
    auto result = std::unique_ptr<SkinArchive>(new SkinArchive);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    size_t total = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* name = archive_entry_pathname_utf8(entry);
        if (!name) name = archive_entry_pathname(entry);
        if (!name) continue;
        std::vector<unsigned char> data;
        const la_int64_t size = archive_entry_size(entry);
        if (size > kMaxEntryBytes ||
            (size > 0 && total + static_cast<size_t>(size) > kMaxTotalBytes)) {
            DEBUG_LOG("the skin archive is damaged: %s declares %lld bytes", name,
                      static_cast<long long>(size));
            return nullptr;
        }
        if (size > 0) data.reserve(static_cast<size_t>(size));
        unsigned char chunk[16384];
        la_ssize_t n = 0;
        while ((n = archive_read_data(reader.get(), chunk, sizeof chunk)) > 0) {
            data.insert(data.end(), chunk, chunk + n);
            if (data.size() > static_cast<size_t>(kMaxEntryBytes) ||
                total + data.size() > kMaxTotalBytes) {
                DEBUG_LOG("the skin archive is damaged: %s unpacks to more than it may", name);
                return nullptr;
            }
        }
        if (n < 0) {
            DEBUG_LOG("cannot unpack %s: %s", name, archive_error_string(reader.get()));
            return nullptr;
        }
        total += data.size();
        result->entries_[NormaliseName(name)] = std::move(data);
    }
    if (status != ARCHIVE_EOF) {
        DEBUG_LOG("the skin archive is damaged: %s", archive_error_string(reader.get()));
        return nullptr;
    }
    return result;
}

const SkinArchive* SkinArchive::Shared(std::string_view resourceType, int resourceId) {
    std::lock_guard lock(g_sharedMutex);
    auto key = std::make_pair(AsciiLower(resourceType), resourceId);
    if (const auto it = g_shared.find(key); it != g_shared.end()) return it->second.get();
    const auto bytes = platform::FindResource(resourceType, resourceId);
    if (bytes.empty()) return nullptr;
    ++g_sharedOpens;
    return g_shared.emplace(std::move(key), Open(bytes)).first->second.get();
}

int SkinArchive::SharedOpenCount() {
    std::lock_guard lock(g_sharedMutex);
    return g_sharedOpens;
}

const std::vector<unsigned char>* SkinArchive::Find(std::string_view name) const {
    const auto it = entries_.find(NormaliseName(name));
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace skinui
