#pragma once

#include <string>

namespace platform {

// Named text values of a per-user key, named as the registry names it
// ("Software\\TarvoSoft\\VantyxAudioEditor"). On Windows, the key below
// HKEY_CURRENT_USER, its values REG_SZ. On POSIX, one file below the user's
// config folder holding one "Name=value" line per value, replaced atomically
// on each write, so that a crash mid-write leaves the earlier values in
// place. Names match without regard to letter case; values keep every
// character.

// Where the key is kept: the file on POSIX, "HKEY_CURRENT_USER\\..." on
// Windows; empty when there is no place for it.
std::string UserRegistryLocation(const std::string& keyPath);

// True when the value exists; value is left as it was otherwise.
bool ReadUserRegistryValue(const std::string& keyPath, const std::string& name, std::string& value);

// True when the value was stored (the key is created when missing).
bool WriteUserRegistryValue(const std::string& keyPath, const std::string& name,
                            const std::string& value);

// Removes the key with its values and subkeys; true when it is gone.
bool DeleteUserRegistryKey(const std::string& keyPath);

}  // namespace platform
