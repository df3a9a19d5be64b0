/*
 * Wraps the platform's per-user value store behind one key path; each method forwards the stored
 * key path to the matching platform call. The two free functions build a temporary store for the
 * product's key on every call.
 */
#include "records/registry_store.h"

#include "platform/user_registry.h"

RegistryStore::RegistryStore(std::string keyPath) : m_KeyPath(std::move(keyPath)) {}

std::string RegistryStore::FilePath() const {
    return platform::UserRegistryLocation(m_KeyPath);
}

bool RegistryStore::Read(const std::string& name, std::string& value) const {
    return platform::ReadUserRegistryValue(m_KeyPath, name, value);
}

bool RegistryStore::Write(const std::string& name, const std::string& value) {
    return platform::WriteUserRegistryValue(m_KeyPath, name, value);
}

bool ReadRegistryValue(const std::string& name, std::string& value) {
    return RegistryStore(kProductKeyPath).Read(name, value);
}

bool WriteRegistryValue(const std::string& name, const std::string& value) {
    return RegistryStore(kProductKeyPath).Write(name, value);
}
