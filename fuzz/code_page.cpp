// Decoding what a package or an uninstaller prints in the code page it names,
// and encoding back. Whatever comes out as UTF-8 is well-formed UTF-8.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/text_conversion.h"
#include "platform/code_page.h"
#include "platform/utf8.h"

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

    if (!platform::IsValidUtf8(ToWide(text, codePage))) __builtin_trap();
    ToNarrow(text, codePage);
    if (!platform::IsValidUtf8(Utf8ToWide(text))) __builtin_trap();
    const auto converted = platform::ConvertCodePage(text, codePage, platform::kCodePageUtf8);
    if (converted && !platform::IsValidUtf8(*converted)) __builtin_trap();
    size_t tail = 0;
    const std::string decoded = platform::DecodeCodePage(text, codePage, &tail);
    if (!platform::IsValidUtf8(decoded) || tail > text.size()) __builtin_trap();
    if (!platform::IsValidUtf8(platform::DecodeCodePage(text, codePage))) __builtin_trap();
    platform::CodePageEncodingName(codePage);
    return 0;
}
