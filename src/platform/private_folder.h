#pragma once

#include <string>
#include <string_view>

namespace platform {

// Folders of ours that no other user can enter, and files written into them
// without following anything another user could have planted.

// Makes sure a folder is private: creates it (mode 0700) when missing. True
// when it is then a folder itself (not a link to one), owned by us, that
// nobody else may enter; a folder of ours that is open to others is closed.
bool EnsurePrivateFolder(const std::string& path);

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is set, absolute and
// private to us; otherwise empty.
std::string UserRuntimeFolder();

// The private folder for a name, with a trailing separator, created when
// missing: the name in the user's runtime folder where there is one, else the
// name followed by our user id in the temporary folder. Empty when that
// cannot be had, for instance because someone else holds the name there.
std::string NamedPrivateFolder(std::string_view name);

// NamedPrivateFolder, or, when someone else holds its name, a fresh folder
// "name.XXXXXX" beside it. Empty when no private folder can be had.
std::string PrivateFolder(std::string_view name);

// Copies a file into a private folder under a name, as a program only we may
// read, write and run (0700). The copy is written to a fresh file first and
// then takes the name, so whatever stood there (a file, a link) is replaced,
// never written through. False when the folder is not private or the copy
// fails; then nothing is left under the name.
bool CopyIntoPrivateFolder(const std::string& source, const std::string& folder,
                           const std::string& name);

}  // namespace platform
