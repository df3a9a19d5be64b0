#include "support/test_folder.h"

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

namespace testsupport {
namespace {
std::filesystem::path g_root;
}  // namespace

const std::filesystem::path& Root() {
    return g_root;
}
void SetRoot(const std::filesystem::path& root) {
    g_root = root;
}

std::filesystem::path NewFolder(const std::string& name) {
    // Threads of a test may ask at once (downloads run side by side): the
    // folder that this call creates is its own.
    static std::mutex creating;
    const std::lock_guard<std::mutex> lock(creating);
    const std::filesystem::path work = g_root / "work";
    std::filesystem::create_directories(work);
    std::filesystem::path folder = work / name;
    for (int n = 2; !std::filesystem::create_directory(folder); ++n) {
        folder = work / (name + "-" + std::to_string(n));
    }
    return folder;
}

std::string JoinPath(const std::string& base, std::string rest) {
    for (char& c : rest) {
        if (c == '/') c = kSeparator;
    }
    return base + kSeparator + rest;
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // A fixture that could not be written would leave the test checking
    // whatever was there before.
    std::ofstream out(path, std::ios::binary);
    const int opening = errno;
    if (!out) {
        throw std::filesystem::filesystem_error("cannot open the fixture for writing", path,
                                                std::error_code(opening, std::generic_category()));
    }
    out << contents;
    out.close();
    if (!out) {
        throw std::filesystem::filesystem_error("cannot write the fixture", path,
                                                std::make_error_code(std::errc::io_error));
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

}  // namespace testsupport
