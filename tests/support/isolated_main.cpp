// The main() of every test program: each test process gets a fresh folder
// that holds its HOME, XDG folders, TMPDIR and APPDATA, removed at the end.

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <filesystem>
#include <random>
#include <string>

#include "support/test_folder.h"

namespace {

void SetVariable(const char* name, const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
#ifdef _WIN32
    ::SetEnvironmentVariableW(std::filesystem::path(name).c_str(), path.c_str());
    ::_putenv_s(name, path.string().c_str());
#else
    ::chmod(path.c_str(), 0700);
    ::setenv(name, path.c_str(), 1);
#endif
}

void UnsetVariable(const char* name) {
#ifdef _WIN32
    ::SetEnvironmentVariableW(std::filesystem::path(name).c_str(), nullptr);
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

// A fresh folder for this process in the temporary folder.
std::filesystem::path MakeRoot() {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("vantyx-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(root)) return root;
    }
    return {};
#else
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vantyx-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    const std::filesystem::path root = MakeRoot();
    if (root.empty()) {
        perror("no test folder");
        return 2;
    }
    testsupport::SetRoot(root);
    SetVariable("HOME", root / "home");
    SetVariable("XDG_CONFIG_HOME", root / "home/.config");
    SetVariable("XDG_DATA_HOME", root / "home/.local/share");
    SetVariable("XDG_CACHE_HOME", root / "home/.cache");
    SetVariable("XDG_STATE_HOME", root / "home/.local/state");
    SetVariable("XDG_RUNTIME_DIR", root / "runtime");
    SetVariable("TMPDIR", root / "tmp");
    SetVariable("APPDATA", root / "appdata");
#ifdef _WIN32
    SetVariable("TMP", root / "tmp");
    SetVariable("TEMP", root / "tmp");
#endif
    // Tests steer these themselves where they need them; a test program run
    // as a child of another test keeps what its parent set.
    if (std::getenv(testsupport::kChildMarker) == nullptr) {
        UnsetVariable("TARVO_DEBUG_OUTPUT");
        UnsetVariable("TARVO_CONNECTIVITY");
    }

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
