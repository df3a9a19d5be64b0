// The expected digest taken from a package's final URL, which a redirecting
// server chooses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "download/integrity_check.h"
#include "expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const std::string digest = GetUrlMd5(url);
    // The last folder's name: no separator inside, and found in the URL between two.
    Expect(digest.find('/') == std::string::npos);
    if (!digest.empty()) Expect(url.find("/" + digest + "/") != std::string_view::npos);
    Expect(SameDigest(digest, digest));
    SameDigest(digest, "0123456789abcdef0123456789ABCDEF");
    return 0;
}
