/*
 * Holds pictures decoded ahead of use in one process-wide map keyed by normalised name, guarded by
 * a single mutex. Expect() adds entries as announced, DecodeExpected() walks the map turning each
 * announced entry into a decoded surface, and Take() claims a surface or gives up. An entry moves
 * only forward: announced, then decoding, then done. A waiting Take() is woken by the condition
 * variable each time DecodeExpected() publishes an entry.
 */
#include "skinui/predecoded_pictures.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include "skinui/image_cache.h"
#include "skinui/skin_archive.h"

namespace skinui::predecoded_pictures {

namespace {

struct Picture {
    // kDone with a null surface covers three cases: the archive lacked the name, decoding failed,
    // or Take() claimed the entry before decoding began.
    enum State { kAnnounced, kDecoding, kDone } state = kAnnounced;
    const SkinArchive* archive = nullptr;
    cairo_surface_t* surface = nullptr;
};

struct Store {
    std::mutex mutex;
    std::condition_variable published;
    std::map<std::string, Picture> pictures;  // by normalised name
};

Store& TheStore() {
    // Allocated once and never deleted, so no destructor runs for it at process exit.
    static Store* store = new Store;
    return *store;
}

}  // namespace

void Expect(const std::vector<std::string>& names) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (const std::string& name : names) {
        // try_emplace leaves an entry that is already present untouched, so announcing a name
        // twice keeps its state.
        store.pictures.try_emplace(SkinArchive::NormaliseName(name));
    }
}

void DecodeExpected(const SkinArchive* archive) {
    Store& store = TheStore();
    std::unique_lock lock(store.mutex);
    for (auto& [name, picture] : store.pictures) {
        // One the window asked for first it decodes itself.
        if (picture.state != Picture::kAnnounced) continue;
        picture.state = Picture::kDecoding;
        // The lock is released while the archive is read and the PNG decoded, so a Take() of
        // another name can claim or inspect its own entry meanwhile; std::map keeps this element
        // and the loop iterator valid.
        lock.unlock();
        const std::vector<unsigned char>* bytes = archive ? archive->Find(name) : nullptr;
        cairo_surface_t* surface =
            bytes ? ImageCache::DecodePng(bytes->data(), bytes->size()) : nullptr;
        lock.lock();
        picture.state = Picture::kDone;
        picture.archive = archive;
        picture.surface = surface;
        store.published.notify_all();
    }
}

cairo_surface_t* Take(std::string_view name, const SkinArchive* archive) {
    Store& store = TheStore();
    std::unique_lock lock(store.mutex);
    // Nothing was announced, or Discard() ran, so the caller decodes on its own.
    if (store.pictures.empty()) return nullptr;
    const auto found = store.pictures.find(SkinArchive::NormaliseName(name));
    if (found == store.pictures.end()) return nullptr;
    Picture& picture = found->second;
    // Not begun yet (the start-up thread is still unpacking, or has not had
    // the processor): decoding it here is quicker than waiting.
    if (picture.state == Picture::kAnnounced) picture.state = Picture::kDone;
    // Returns at once unless the entry is being decoded; for that one it sleeps until the decoding
    // thread publishes it.
    store.published.wait(lock, [&picture] { return picture.state == Picture::kDone; });
    // A surface from a different archive stays stored until Discard() destroys it.
    if (picture.archive != archive) return nullptr;
    cairo_surface_t* surface = picture.surface;
    // Clearing the field hands ownership to the caller, so a second Take() of the same name gets
    // nullptr.
    picture.surface = nullptr;
    return surface;
}

void Discard() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (auto& [name, picture] : store.pictures) {
        // Only surfaces that no Take() claimed are still stored here.
        if (picture.surface) cairo_surface_destroy(picture.surface);
    }
    store.pictures.clear();
}

}  // namespace skinui::predecoded_pictures
