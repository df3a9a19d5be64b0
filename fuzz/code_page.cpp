// Decoding what a package or an uninstaller prints in the code page it names,
// and encoding back. Only crash-freedom is asserted here.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/text_conversion.h"
#include "platform/code_page.h"

namespace {

// The code pages packages name, and an arbitrary number.
constexpr unsigned kCodePages[] = {
    platform::kCodePageAnsi, platform::kCodePageUtf8, 936, 950, 1252, 932, 949, 54936, 20127, 1200};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const unsigned arbitrary = input.ConsumeIntegral<uint16_t>();
    const unsigned codePage = input.ConsumeBool() ? input.PickValueInArray(kCodePages) : arbitrary;
    const std::string text = input.ConsumeRemainingBytesAsString();

    ToWide(text, codePage);
    ToNarrow(text, codePage);
    Utf8ToWide(text);
    platform::ConvertCodePage(text, codePage, platform::kCodePageUtf8);
    platform::CodePageEncodingName(codePage);
    return 0;
}
