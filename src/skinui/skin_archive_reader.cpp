/*
 * Wraps libarchive to read 7z data from memory one regular file at a time, reporting each step as
 * file, end or damage. Size limits apply per entry and to a running total across the calls of one
 * reader. They are checked against the declared size before allocating, and again as bytes arrive.
 */
#include "skinui/skin_archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include "app/debug_log.h"

namespace skinui {

namespace {

// Example: with 60 MiB already read, an entry declaring 5 MiB gives 65 MiB, above the total limit,
// so it is kDamaged.
constexpr la_int64_t kMaxEntryBytes = 16 * 1024 * 1024;
constexpr size_t kMaxTotalBytes = 64 * 1024 * 1024;

}  // namespace

void SkinArchiveReader::Closer::operator()(archive* a) const {
    archive_read_free(a);
}

SkinArchiveReader::SkinArchiveReader(std::span<const unsigned char> bytes) {
    // An empty span leaves reader_ null, so Opened() is false and Next() reports kEnd.
    if (bytes.empty()) return;
    std::unique_ptr<archive, Closer> reader(archive_read_new());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_filter_all(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        DEBUG_LOG("cannot open the skin archive: %s", archive_error_string(reader.get()));
        return;
    }
    reader_ = std::move(reader);
}

SkinArchiveReader::~SkinArchiveReader() = default;

SkinArchiveReader::Step SkinArchiveReader::Next(std::string& name,
                                                std::vector<unsigned char>& data) {
    // A reader that never opened behaves as an empty archive.
    if (!reader_) return Step::kEnd;
    archive* reader = reader_.get();
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        // Directories, links and other non-regular entries are skipped and not returned.
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* stored = archive_entry_pathname_utf8(entry);
        if (!stored) stored = archive_entry_pathname(entry);
        if (!stored) continue;
        name = stored;
        data.clear();
        const la_int64_t size = archive_entry_size(entry);
        // A declared size of zero or less means unknown, so only the check while reading applies
        // to it.
        if (size > kMaxEntryBytes ||
            (size > 0 && total_ + static_cast<size_t>(size) > kMaxTotalBytes)) {
            DEBUG_LOG("the skin archive is damaged: %s declares %lld bytes", stored,
                      static_cast<long long>(size));
            return Step::kDamaged;
        }
        if (size > 0) data.reserve(static_cast<size_t>(size));
        unsigned char chunk[16384];
        la_ssize_t n = 0;
        while ((n = archive_read_data(reader, chunk, sizeof chunk)) > 0) {
            data.insert(data.end(), chunk, chunk + n);
            // The declared size can understate the content, so the bytes actually unpacked are
            // counted against both limits too.
            if (data.size() > static_cast<size_t>(kMaxEntryBytes) ||
                total_ + data.size() > kMaxTotalBytes) {
                DEBUG_LOG("the skin archive is damaged: %s unpacks to more than it may", stored);
                return Step::kDamaged;
            }
        }
        // A negative count is a libarchive error partway through the entry's data.
        if (n < 0) {
            DEBUG_LOG("cannot unpack %s: %s", stored, archive_error_string(reader));
            return Step::kDamaged;
        }
        // Only accepted entries add to total_, so later entries are measured against everything
        // returned so far.
        total_ += data.size();
        return Step::kFile;
    }
    // Any header status other than end of archive, warnings included, counts as damage.
    if (status != ARCHIVE_EOF) {
        DEBUG_LOG("the skin archive is damaged: %s", archive_error_string(reader));
        return Step::kDamaged;
    }
    return Step::kEnd;
}

}  // namespace skinui
