/*
 * Reads, writes and deletes string values under HKEY_CURRENT_USER. Paths, names and values are
 * UTF-8 here and UTF-16 at each API call.
 */
#include "platform/user_registry.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

std::string UserRegistryLocation(const std::string& keyPath) {
    return "HKEY_CURRENT_USER\\" + keyPath;
}

bool ReadUserRegistryValue(const std::string& keyPath, const std::string& name,
                           std::string& value) {
    const std::wstring key = win32::Widen(keyPath), valueName = win32::Widen(name);
    DWORD bytes = 0;
    // REG_EXPAND_SZ values are read as they are stored, like REG_SZ ones.
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    // This call passes no buffer and only asks for the value's size in bytes, terminating null
    // included. A missing key or value, or a type other than the two strings, gives false.
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), valueName.c_str(), kFlags, nullptr, nullptr,
                       &bytes) != ERROR_SUCCESS) {
        return false;
    }
    // One extra character of room beyond the reported size; reported bytes of 10 give 6 wide
    // characters.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    // RegGetValueW takes the buffer size in bytes, not in characters.
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), valueName.c_str(), kFlags, nullptr,
                       text.data(), &bytes) != ERROR_SUCCESS) {
        return false;
    }
    // The second call reports the bytes actually copied. If the value grew between the calls, that
    // call fails and false is returned. Trailing nulls are stripped afterwards.
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    value = win32::Narrow(text);
    return true;
}

bool WriteUserRegistryValue(const std::string& keyPath, const std::string& name,
                            const std::string& value) {
    // An empty name would address the key's default value, so it is refused.
    if (name.empty()) return false;
    HKEY key = nullptr;
    // Creates the key and any missing parents, or opens the key if it already exists; only
    // set-value access is asked for.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, win32::Widen(keyPath).c_str(), 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring text = win32::Widen(value);
    // The size counts the terminating null: "abc" is stored as 8 bytes.
    const LSTATUS stored = ::RegSetValueExW(
        key, win32::Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return stored == ERROR_SUCCESS;
}

bool DeleteUserRegistryKey(const std::string& keyPath) {
    const LSTATUS deleted = ::RegDeleteTreeW(HKEY_CURRENT_USER, win32::Widen(keyPath).c_str());
    // A key that is already gone counts as deleted, so deleting twice succeeds.
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform
