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
#include <vector>

#ifdef _WIN32
#include "platform/user_registry.h"
#endif
#include "support/environment.h"
#include "support/test_folder.h"

namespace {

void SetFolderVariable(const char* name, const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
#ifndef _WIN32
    ::chmod(path.c_str(), 0700);
#endif
    testsupport::SetVariable(name, path.string());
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

#ifdef _WIN32
// The product's registry key is one for every process of the Wine prefix:
// test programs that use it run one at a time (they take CTest's
// "product-processes" lock) and are told so by VANTYX_TEST_USER_REGISTRY;
// each of their tests then starts without the key and leaves none behind.
class RegistryCleaner : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Clear(); }
    void OnTestEnd(const testing::TestInfo&) override { Clear(); }
    static void Clear() {
        platform::DeleteUserRegistryKey("Software\\TarvoSoft\\VantyxAudioEditor");
    }
};

// Removes the folder and what it holds, as far as it can. A file this
// process still holds open (the debug channel's log) is only marked for
// deletion until the process ends, and the C++ library's remove_all keeps
// listing such a folder again and again; here each entry is tried once.
void RemoveFolder(const std::filesystem::path& root) {
    std::error_code ignored;
    std::vector<std::filesystem::path> folders = {root};
    for (std::filesystem::recursive_directory_iterator entry(root, ignored), end;
         !ignored && entry != end; entry.increment(ignored)) {
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            folders.push_back(entry->path());
        } else {
            std::filesystem::remove(entry->path(), ignored);
        }
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::filesystem::remove(*folder, ignored);
    }
}
#else
void RemoveFolder(const std::filesystem::path& root) {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    const std::filesystem::path root = MakeRoot();
    if (root.empty()) {
        perror("no test folder");
        return 2;
    }
    testsupport::SetRoot(root);
    SetFolderVariable("HOME", root / "home");
    SetFolderVariable("XDG_CONFIG_HOME", root / "home/.config");
    SetFolderVariable("XDG_DATA_HOME", root / "home/.local/share");
    SetFolderVariable("XDG_CACHE_HOME", root / "home/.cache");
    SetFolderVariable("XDG_STATE_HOME", root / "home/.local/state");
    SetFolderVariable("XDG_RUNTIME_DIR", root / "runtime");
    SetFolderVariable("TMPDIR", root / "tmp");
    SetFolderVariable("APPDATA", root / "appdata");
#ifdef _WIN32
    SetFolderVariable("TMP", root / "tmp");
    SetFolderVariable("TEMP", root / "tmp");
#endif
    // Tests steer these themselves where they need them; a test program run
    // as a child of another test keeps what its parent set.
    if (std::getenv(testsupport::kChildMarker) == nullptr) {
        testsupport::UnsetVariable("TARVO_DEBUG_OUTPUT");
        testsupport::UnsetVariable("TARVO_CONNECTIVITY");
    }

#ifdef _WIN32
    if (std::getenv("VANTYX_TEST_USER_REGISTRY") != nullptr) {
        testing::UnitTest::GetInstance()->listeners().Append(new RegistryCleaner);
    }
#endif
    const int result = RUN_ALL_TESTS();

    RemoveFolder(root);
    return result;
}
