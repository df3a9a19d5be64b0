#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Sets or removes an environment variable of this process, so that the C
// runtime's getenv and (on Windows) the system's own view both see it.
void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);

inline void SetVariable(const std::string& name, const char* value) {
    SetVariable(name, std::string(value));
}
// A path as its UTF-8 text.
inline void SetVariable(const std::string& name, const std::filesystem::path& value) {
    const std::u8string text = value.u8string();
    SetVariable(name, std::string(text.begin(), text.end()));
}

}  // namespace testsupport
