// The per-user store file: any bytes as its contents (it may have been
// edited), then the round trip — a value written reads back the same, and
// another value keeps what it was.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_contents.h"
#include "records/registry_store.h"
#include "scratch_folder.h"
#include "expect.h"

namespace {

// Names match as the store matches them: ignoring letter case, as C strings.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(24);
    const std::string otherName = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(300);
    const std::string contents = input.ConsumeRemainingBytesAsString();

    RegistryStore store(kProductKeyPath);
    const std::string path = store.FilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Expect(platform::ReplaceFileContents(path, contents));

    std::string otherBefore = "absent";
    store.Read(otherName, otherBefore);

    const bool storable = !name.empty() && name.find_first_of("=\r\n") == std::string::npos;
    Expect(store.Write(name, value) == storable);
    if (!storable) return 0;
    std::string readBack;
    Expect(store.Read(name, readBack) && readBack == value);
    std::string otherAfter = "absent";
    store.Read(otherName, otherAfter);
    if (!SameName(name, otherName)) Expect(otherAfter == otherBefore);
    return 0;
}
