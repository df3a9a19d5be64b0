#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A file of `size` bytes of a fixed pseudo-random pattern, to serve as a
// package: the same seed gives the same bytes.
void MakePackage(const std::filesystem::path& path, long long size, unsigned seed = 1);

// A setup package as an executable shell script (POSIX): the body, then
// padding past the 1 MiB the download engine wants. Returns the path.
std::filesystem::path WriteScriptPackage(const std::filesystem::path& path,
                                         const std::string& body);

// A setup package (or uninstaller, or product) that performs the steps, one
// a line, that support/posix/status_program.sh lists: the stand-in status
// program with the steps built in (on Windows its bytes with the steps
// appended), padded to at least `size` bytes (past the 1 MiB the download
// engine wants). Each package of other steps is a file of other bytes.
// Returns the path.
std::filesystem::path WriteStepPackage(const std::filesystem::path& path, const std::string& steps,
                                       long long size = 1100 * 1024);

// Steps that name UTF-8 as the code page of the lines that follow where the
// ANSI code page, in which a package that names none is read, is not UTF-8
// (Windows); elsewhere the steps as they are.
std::string InUtf8(const std::string& steps);

// The stand-in status program alone, which performs the steps in
// $FIXTURE_STEPS, placed as a download leaves a file (on POSIX without
// execute permission).
void PlaceStatusProgram(const std::filesystem::path& path);

}  // namespace testsupport
