#include "platform/loadable_module.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_folder.h"

namespace {

std::span<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A library held in memory loads and runs without a file of its own: the
// private folder is not even asked for.
TEST(LoadableModuleTest, ALibraryInMemoryLoadsWithoutAFile) {
    const std::string image = testsupport::ReadFile(VANTYX_LOADABLE_TEST_MODULE);
    ASSERT_FALSE(image.empty());
    bool asked = false;
    platform::LoadableModule module =
        platform::LoadableModule::OpenFromMemory(Bytes(image), "loadable-test-module.so", [&] {
            asked = true;
            return testsupport::NewFolder("private").string();
        });
    ASSERT_TRUE(module.IsOpen()) << module.Error();
    const auto answer = reinterpret_cast<int (*)()>(module.Symbol("VantyxTestModuleAnswer"));
    ASSERT_NE(answer, nullptr) << module.Error();
    EXPECT_EQ(answer(), 42);
    EXPECT_FALSE(asked);

    EXPECT_EQ(module.Symbol("NoSuchFunction"), nullptr);
    EXPECT_NE(module.Error().find("NoSuchFunction"), std::string::npos) << module.Error();
}

// Bytes that are no library fail with the loader's reason, also after a
// library was loaded from memory before them: each image loads as itself,
// never taken for an earlier one.
TEST(LoadableModuleTest, BytesThatAreNoLibraryFailWithTheLoadersReason) {
    const std::string image = testsupport::ReadFile(VANTYX_LOADABLE_TEST_MODULE);
    const auto noFolder = [] { return std::string(); };
    ASSERT_TRUE(
        platform::LoadableModule::OpenFromMemory(Bytes(image), "loadable-test-module.so", noFolder)
            .IsOpen());

    platform::LoadableModule module = platform::LoadableModule::OpenFromMemory(
        Bytes("#!/bin/sh\necho ran\n"), "script.so", noFolder);
    EXPECT_FALSE(module.IsOpen());
    EXPECT_FALSE(module.Error().empty());
    EXPECT_EQ(module.Symbol("VantyxTestModuleAnswer"), nullptr);
}

}  // namespace
