// Ini files as a user may have edited them: the reader on any bytes, the
// installer configuration loaded from them, and the writer's round trip — a
// value written reads back the same, and another key of the section keeps
// its value.

#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/installer_config.h"
#include "platform/file_contents.h"
#include "platform/profile_ini.h"
#include "scratch_folder.h"
#include "expect.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

bool Trimmed(std::string_view text) {
    return !text.empty() && kBlanks.find(text.front()) == std::string_view::npos &&
           kBlanks.find(text.back()) == std::string_view::npos;
}

bool NoLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") == text.npos;
}

// Names and values that a writer can store so that they read back unchanged.
bool WritableSection(std::string_view name) {
    return Trimmed(name) && NoLineBreak(name) && name.find(']') == name.npos;
}
bool WritableKey(std::string_view name) {
    return Trimmed(name) && NoLineBreak(name) && name.find('=') == name.npos && name.front() != '[';
}
bool WritableValue(std::string_view value) {
    if (value.empty()) return true;
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return Trimmed(value) && NoLineBreak(value) && !quoted &&
           value.size() <= platform::kProfileValueLimit;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string otherKey = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(300);
    const std::string contents = input.ConsumeRemainingBytesAsString();

    // The configuration beside the program, with every key it reads.
    const std::string file = ScratchFolder() + "/" + kConfigFileName;
    Expect(platform::ReplaceFileContents(file, contents));
    CInstallerConfig config(ScratchFolder() + "/vantyx-installer");

    platform::GetProfileString(file, section, key, "default");
    platform::GetProfileInt(file, section, key, 7);
    const std::string otherBefore = platform::GetProfileString(file, section, otherKey, "absent");

    if (!WritableSection(section) || !WritableKey(key) || !WritableValue(value)) return 0;
    Expect(platform::WriteProfileString(file, section, key, value));
    Expect(platform::GetProfileString(file, section, key, "absent") == value);
    if (!SameName(key, otherKey)) {
        Expect(platform::GetProfileString(file, section, otherKey, "absent") == otherBefore);
    }
    return 0;
}
