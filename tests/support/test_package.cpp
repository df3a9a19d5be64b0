/*
 * Writes package fixtures for the download tests: pseudo-random files, plain shell-script
 * packages, and packages made from the status program with steps built in. On Windows the steps
 * follow the program image, ended by a zero byte. Elsewhere they become a single-quoted shell
 * variable placed ahead of the program's script.
 */
#include "support/test_package.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/test_folder.h"

namespace testsupport {

void MakePackage(const std::filesystem::path& path, long long size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::ofstream out(path, std::ios::binary);
    std::vector<uint64_t> block(8192);
    while (size > 0) {
        for (auto& word : block) word = random();
        // The last block is cut short. For size 70000, one full block of 65536 bytes is written,
        // then 4464 bytes.
        const long long bytes = std::min<long long>(size, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), bytes);
        size -= bytes;
    }
}

std::filesystem::path WriteScriptPackage(const std::filesystem::path& path,
                                         const std::string& body) {
    // The '#' padding forms a single shell comment line after exit 0, so it never runs, and it
    // pushes the file past 1 MiB.
    WriteFile(path, "#!/bin/sh\n" + body + "\nexit 0\n" + std::string(1100 * 1024, '#'));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    return path;
}

std::filesystem::path WriteStepPackage(const std::filesystem::path& path, const std::string& steps,
                                       long long size) {
    std::filesystem::create_directories(path.parent_path());
    const std::string program = ReadFile(VANTYX_STATUS_PROGRAM);
#ifdef _WIN32
    // The loader ignores what follows the image; the program reads its steps
    // from there, up to the first zero byte.
    std::string bytes = program + steps + '\0';
#else
    // The steps as a quoted shell text in lines of their own before the script.
    std::string quoted;
    // Each single quote becomes '\'' which closes the quote, adds an escaped quote and reopens the
    // quote.
    for (const char c : steps) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::string bytes = "#!/bin/sh\nPACKAGE_STEPS='" + quoted + "'\n# end of the steps\n" + program;
#endif
    // Zero bytes are added only when the package is shorter than size, and a longer one is left as
    // it is.
    if (static_cast<long long>(bytes.size()) < size) {
        bytes.append(static_cast<size_t>(size) - bytes.size(), '\0');
    }
    WriteFile(path, bytes);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    return path;
}

std::string InUtf8(const std::string& steps) {
#ifdef _WIN32
    return "out Encode=UTF8\\n\npause\n" + steps;
#else
    return steps;
#endif
}

void PlaceStatusProgram(const std::filesystem::path& path) {
    WriteFile(path, ReadFile(VANTYX_STATUS_PROGRAM));
    // perms(0644) replaces the whole mode rather than adding to it, so the placed file has no
    // execute permission.
    std::filesystem::permissions(path, std::filesystem::perms(0644));
}

}  // namespace testsupport
