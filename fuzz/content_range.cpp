// The segmented downloader's byte ranges: how a probed length is cut into
// ranges, and a server's Content-Range answer.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "download/byte_ranges.h"
#include "expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int64_t length = input.ConsumeIntegralInRange<int64_t>(1, INT64_MAX);
    // The ranges follow each other without gap or overlap and cover the package.
    int64_t next = 0;
    for (const ByteRange& range : SplitIntoRanges(length)) {
        Expect(range.first == next && range.last >= range.first);
        next = range.last + 1;
    }
    Expect(next == length);

    const std::string value = input.ConsumeRemainingBytesAsString();
    if (const auto range = ParseContentRange(value)) {
        Expect(range->first >= 0 && range->first <= range->last && range->total >= -1);
    }
    return 0;
}
