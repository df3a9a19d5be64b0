#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

struct archive;

namespace skinui {

// Reads a 7z skin package from memory one file at a time, in the order the
// archive stores them. A package is ours and about a megabyte unpacked: an
// entry above 16 MiB, or more than 64 MiB in all, is damage, found before it
// is allocated.
class SkinArchiveReader {
public:
    explicit SkinArchiveReader(std::span<const unsigned char> bytes);
    ~SkinArchiveReader();
    SkinArchiveReader(const SkinArchiveReader&) = delete;
    SkinArchiveReader& operator=(const SkinArchiveReader&) = delete;

    // False when the bytes are not a readable archive; Next() then ends.
    bool Opened() const { return reader_ != nullptr; }

    enum class Step { kFile, kEnd, kDamaged };
    // The next regular file's name (as stored) and bytes.
    Step Next(std::string& name, std::vector<unsigned char>& data);

private:
    struct Closer {
        void operator()(archive* a) const;
    };
    std::unique_ptr<archive, Closer> reader_;
    size_t total_ = 0;
};

}  // namespace skinui
