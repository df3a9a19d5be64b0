// What the installer says when asked for help, through the real program.

#include <gtest/gtest.h>

#include "support/run_process.h"

namespace {

TEST(UsageTest, EachHelpSpellingPrintsTheOptionsAndExitCodes) {
    for (const char* asked : {"--help", "-help", "-h"}) {
        // Help wins over everything else on the line and starts nothing.
        const auto result = testsupport::RunProcess({VANTYX_INSTALLER, "-silent=true", asked});
        EXPECT_EQ(result.exitCode, 0) << asked;
        EXPECT_EQ(result.err, "") << asked;
        for (const char* part : {"Usage: vantyx-installer", "-silent=true", "-downloadurl=URL",
                                 "-insnew=true", "255  another copy", "TARVO_DEBUG_OUTPUT"}) {
            EXPECT_NE(result.out.find(part), std::string::npos) << asked << ": " << part;
        }
    }
}

}  // namespace
