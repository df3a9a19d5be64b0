#pragma once

#include <filesystem>

namespace testsupport {

// Why downloads over HTTPS from the test service prove nothing on this
// system, or null where they do. Under Wine, libcurl's Schannel matches a
// certificate to host names only, never to the service's 127.0.0.1, and
// Wine's Schannel takes an unknown authority when no CA file is given; the
// Linux suites check HTTPS.
#ifdef _WIN32
inline constexpr const char* kNoHttpsChecks =
    "HTTPS to 127.0.0.1 cannot be checked under Wine's Schannel";
#else
inline constexpr const char* kNoHttpsChecks = nullptr;
#endif

// A self-signed certificate for 127.0.0.1 and its key, made with openssl.
void MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key);

}  // namespace testsupport
