#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A file of `size` bytes of a fixed pseudo-random pattern, to serve as a
// package: the same seed gives the same bytes.
void MakePackage(const std::filesystem::path& path, long long size, unsigned seed = 1);

// A setup package as an executable shell script: the body, then padding past
// the 1 MiB the download engine wants. Returns the path.
std::filesystem::path WriteScriptPackage(const std::filesystem::path& path,
                                         const std::string& body);

}  // namespace testsupport
