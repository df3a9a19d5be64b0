/*
 * Indexes a skin package's entries by normalised name, and shares one archive per program resource
 * across threads. Open() reads every entry before returning. SharedSkinArchiveFill reads only the
 * first entry while holding the global lock and publishes the archive at once. It then adds
 * entries through Add(), and Complete() marks the end. Find() and EntryCount() wait on the
 * archive's condition variable until the entries they need exist or the archive is complete, so
 * they work while another thread is still filling it.
 */
#include "skinui/skin_archive.h"

#include <glib.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/embedded_resources.h"
#include "skinui/attribute_values.h"
#include "skinui/skin_archive_reader.h"

namespace skinui {

namespace {

// Guards g_shared and g_sharedOpens. It is held through the whole SharedSkinArchiveFill
// constructor, so two first calls for one resource open it once.
std::mutex g_sharedMutex;
int g_sharedOpens = 0;
// By resource type (lower case) and id; an entry once the resource was found.
std::map<std::pair<std::string, int>, std::unique_ptr<SkinArchive>> g_shared;

}  // namespace

std::string SkinArchive::NormaliseName(std::string_view name) {
    std::string slashed(name);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Case folding goes through glib's Unicode rules, so non-ASCII letters fold too; a null result
    // (invalid UTF-8) becomes an empty name.
    gchar* folded = g_utf8_casefold(slashed.c_str(), static_cast<gssize>(slashed.size()));
    std::string out(folded ? folded : "");
    g_free(folded);
    return out;
}

std::unique_ptr<SkinArchive> SkinArchive::Open(std::span<const unsigned char> bytes) {
    SkinArchiveReader reader(bytes);
    if (!reader.Opened()) return nullptr;
    auto result = std::unique_ptr<SkinArchive>(new SkinArchive);
    std::string name;
    std::vector<unsigned char> data;
    for (;;) {
        switch (reader.Next(name, data)) {
            case SkinArchiveReader::Step::kFile:
                // try_emplace keeps the first entry stored under a normalised name and drops later
                // duplicates.
                result->entries_.try_emplace(NormaliseName(name), std::move(data));
                break;
            case SkinArchiveReader::Step::kDamaged:
                // Damage anywhere discards the whole archive, unlike the shared fill, which keeps
                // the entries read before it.
                return nullptr;
            case SkinArchiveReader::Step::kEnd:
                result->complete_ = true;
                return result;
        }
    }
}

const SkinArchive* SkinArchive::Shared(std::string_view resourceType, int resourceId) {
    return SharedSkinArchiveFill(resourceType, resourceId).Archive();
}

int SkinArchive::SharedOpenCount() {
    std::lock_guard lock(g_sharedMutex);
    return g_sharedOpens;
}

const std::vector<unsigned char>* SkinArchive::Find(std::string_view name) const {
    const std::string key = NormaliseName(name);
    std::unique_lock lock(mutex_);
    // For a name that is never added, this returns only once Complete() has run, after which find
    // yields nullptr.
    grown_.wait(lock, [&] { return complete_ || entries_.contains(key); });
    const auto it = entries_.find(key);
    // Entries are never removed or replaced, so the bytes stay where they are.
    return it == entries_.end() ? nullptr : &it->second;
}

size_t SkinArchive::EntryCount() const {
    std::unique_lock lock(mutex_);
    grown_.wait(lock, [this] { return complete_; });
    return entries_.size();
}

void SkinArchive::Add(const std::string& storedName, std::vector<unsigned char> data) {
    const std::string key = NormaliseName(storedName);
    {
        std::lock_guard lock(mutex_);
        entries_.try_emplace(key, std::move(data));
    }
    // Notifying after the lock is released lets woken readers take the mutex at once.
    grown_.notify_all();
}

void SkinArchive::Complete() {
    {
        std::lock_guard lock(mutex_);
        complete_ = true;
    }
    grown_.notify_all();
}

bool SkinArchive::Has(const std::string& normalisedName) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(normalisedName);
}

SharedSkinArchiveFill::SharedSkinArchiveFill(std::string_view resourceType, int resourceId) {
    std::lock_guard lock(g_sharedMutex);
    // The type is lower-cased, so lookups under "zipres" and "ZIPRES" share one entry.
    auto key = std::make_pair(AsciiLower(resourceType), resourceId);
    if (const auto it = g_shared.find(key); it != g_shared.end()) {
        archive_ = it->second.get();
        return;
    }
    const auto bytes = platform::FindResource(resourceType, resourceId);
    // Nothing is recorded for a missing resource, so every later call searches again and the open
    // count stays unchanged.
    if (bytes.empty()) return;
    ++g_sharedOpens;
    // The first entry decides whether the bytes are an archive at all, before
    // anyone else gets it.
    auto reader = std::make_unique<SkinArchiveReader>(bytes);
    std::string name;
    std::vector<unsigned char> data;
    // Reading this first entry under g_sharedMutex is the only unpacking that holds the global
    // lock.
    const auto first = reader->Next(name, data);
    std::unique_ptr<SkinArchive> archive;
    // For unreadable bytes a null archive is still recorded, so later calls return nullptr without
    // reopening.
    if (reader->Opened() && first != SkinArchiveReader::Step::kDamaged) {
        archive.reset(new SkinArchive);
        if (first == SkinArchiveReader::Step::kFile) {
            archive->Add(name, std::move(data));
            filling_ = archive.get();
            reader_ = std::move(reader);
        } else {
            // An archive with no files at all is complete from the start.
            archive->Complete();
        }
    }
    archive_ = archive.get();
    g_shared.emplace(std::move(key), std::move(archive));
}

SharedSkinArchiveFill::~SharedSkinArchiveFill() {
    // The destructor drains the reader, so the shared archive is always complete once the fill
    // object is gone.
    while (UnpackNext()) {
    }
}

bool SharedSkinArchiveFill::UnpackNext() {
    if (!filling_) return false;
    std::string name;
    std::vector<unsigned char> data;
    if (reader_->Next(name, data) == SkinArchiveReader::Step::kFile) {
        filling_->Add(name, std::move(data));
        return true;
    }
    // The end, or damage: what came before it stays.
    filling_->Complete();
    filling_ = nullptr;
    reader_.reset();
    return false;
}

void SharedSkinArchiveFill::UnpackUntil(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string key = SkinArchive::NormaliseName(name);
        // Has() checks without waiting. A name the archive lacks unpacks everything, and once
        // filling_ is cleared the remaining names return immediately.
        while (filling_ && !filling_->Has(key) && UnpackNext()) {
        }
    }
}

}  // namespace skinui
