#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// Whether a file exists there that nobody may write to (the read-only
// attribute of other systems). The administrator's rights do not count.
bool IsReadOnlyFile(const std::string& path);

// Removes a file (not a folder). True when it was removed.
bool RemoveFile(const std::string& path);

// What tells one file from another that later takes its name: the volume,
// the file's number on it, its size and when it was last written.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    int64_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at path; nothing when there is none.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Creates an empty file, or empties an existing one, and closes it again.
// True when that worked.
bool CreateEmptyFile(const std::string& path);

// Opens a file like std::fopen, with a UTF-8 path on every system; the file
// is not inherited by children.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Gives a file a new name, replacing a file that has that name. True when it worked.
bool RenameFile(const std::string& from, const std::string& to);

// Appends the whole content of one file to the end of another that exists.
// True when everything was copied.
bool AppendFileContents(const std::string& source, const std::string& target);

// Cuts an open file to no bytes (after flushing what its stream holds).
bool EmptyOpenFile(std::FILE* file);

}  // namespace platform
