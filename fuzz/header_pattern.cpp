// Raw response headers from a server, taken apart by the system-HTTP client's
// header patterns; and, for the matcher itself, a pattern of the dialect
// applied to a text (the first line of the input is the pattern).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "download/header_pattern.h"
#include "download/winhttp_client.h"
#include "expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        WinHttpClient client("http://127.0.0.1/");
        client.responseHeader = std::string(input);
        client.ExtractHeaderValues();
        Expect(client.location.empty() || client.location.size() < input.size());
        return 0;
    }
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    const std::string_view pattern = input.substr(0, lineEnd);
    const std::string text(input.substr(lineEnd + 1));
    try {
        for (const std::string& value : ExtractGroups(pattern, text)) {
            Expect(value.size() <= text.size());
        }
    } catch (const std::invalid_argument&) {
        // A pattern outside the dialect.
    }
    return 0;
}
