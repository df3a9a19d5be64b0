#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skinui {

class SkinArchiveReader;

// The skin package: a 7z archive read from memory. Every entry is unpacked
// once and indexed by its normalised name, so a look-up ignores letter case
// and the direction of separators ("res\MainWnd\BG1.png" finds
// "res/mainWnd/bg1.png"); of a name stored twice, the first counts.
//
// The program's own package may be unpacked by a start-up thread while the
// window already reads it (SharedSkinArchiveFill): a look-up then waits for
// its entry, or for the end of the archive when there is no such entry.
class SkinArchive {
public:
    // Reads the whole archive; nullptr when the bytes are not a readable
    // archive or hold more than a skin can (an entry above 16 MiB, 64 MiB in
    // all).
    static std::unique_ptr<SkinArchive> Open(std::span<const unsigned char> bytes);

    // The archive of the program resource (type, id), unpacked on the first
    // call for it; later calls return the same archive. nullptr when the
    // program carries no such resource or it cannot be read. A package
    // damaged after its first entries keeps the entries before the damage.
    static const SkinArchive* Shared(std::string_view resourceType, int resourceId);

    // The resource type of the pictures for double-density screens that go
    // with the skin package ("ZIPRES", id): a package of its own under the
    // same id, so that a program on an ordinary screen never unpacks them.
    static constexpr const char* kDenseResourceType = "ZIPRES@2X";

    // How many times an archive was opened for Shared() in this process.
    static int SharedOpenCount();

    // The entry's bytes, or nullptr when there is no such entry.
    const std::vector<unsigned char>* Find(std::string_view name) const;

    // Once the archive is wholly unpacked.
    size_t EntryCount() const;

    // "\" becomes "/", then the name is case-folded.
    static std::string NormaliseName(std::string_view name);

private:
    friend class SharedSkinArchiveFill;

    // Adds the next entry while another thread may look entries up.
    void Add(const std::string& storedName, std::vector<unsigned char> data);
    void Complete();
    bool Has(const std::string& normalisedName) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    bool complete_ = false;
    std::unordered_map<std::string, std::vector<unsigned char>> entries_;
};

// Unpacks the shared archive of a program resource (SkinArchive::Shared) on
// the calling thread, entry by entry, while other threads already get the
// archive and find what has been unpacked so far. Nothing to do when the
// archive was opened before, or cannot be. Whatever is left is unpacked when
// the object goes.
class SharedSkinArchiveFill {
public:
    SharedSkinArchiveFill(std::string_view resourceType, int resourceId);
    ~SharedSkinArchiveFill();
    SharedSkinArchiveFill(const SharedSkinArchiveFill&) = delete;
    SharedSkinArchiveFill& operator=(const SharedSkinArchiveFill&) = delete;

    // What SkinArchive::Shared returns for the resource.
    const SkinArchive* Archive() const { return archive_; }

    // Unpacks one more entry; false once the archive is complete.
    bool UnpackNext();
    // Unpacks until every named entry is there, or the archive is complete.
    void UnpackUntil(const std::vector<std::string>& names);

private:
    const SkinArchive* archive_ = nullptr;
    SkinArchive* filling_ = nullptr;
    std::unique_ptr<SkinArchiveReader> reader_;
};

}  // namespace skinui
