#pragma once

#include <filesystem>

#include "support/test_package.h"

// Places the stand-in package program at path, as a download would leave it;
// it performs the steps in $FIXTURE_STEPS.
inline void PlaceFixtureProgram(const std::filesystem::path& path) {
    testsupport::PlaceStatusProgram(path);
}
