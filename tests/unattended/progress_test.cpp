/*
 * Checks how install events become a percentage and how that percentage is shown. InstallProgress
 * gives the download a share of 0..100 set by its scale, fills the rest from install events, and
 * never returns a value outside 0..100 or an undefined one. ProgressDisplay prints a plain line
 * each time the percentage changes, or on a terminal redraws one bar in place with carriage
 * returns. Captured runs the drawing calls against a real file and reads back the exact bytes, so
 * each display test compares whole outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "install/install_progress.h"
#include "support/test_folder.h"
#include "unattended/progress_display.h"

namespace {

TEST(InstallProgressTest, DownloadFillsItsShare) {
    // With scale 0.7 the download owns 70 points, so half a download gives 0.5 × 0.7 × 100 = 35.
    EXPECT_EQ(InstallProgress(0.7).OnDownloadProgress(0.5), 35);
    EXPECT_EQ(InstallProgress(0.7).OnDownloadProgress(1.0), 70);
    EXPECT_EQ(InstallProgress(0.0).OnDownloadProgress(1.0), 0);
}

TEST(InstallProgressTest, InstallStepsAtLeastAFixedAmount) {
    // The download ended at 70. Events without a value still move the bar forward by at least a
    // few points. A reported 0.9 maps to 70 + 0.9 × 30 = 97.
    InstallProgress progress(0.7);
    // Three silent events, then a reported value, then silence again.
    EXPECT_EQ(progress.OnInstallProgress(0), 74);
    EXPECT_EQ(progress.OnInstallProgress(0), 78);
    EXPECT_EQ(progress.OnInstallProgress(0), 83);
    EXPECT_EQ(progress.OnInstallProgress(0.9), 97);
    EXPECT_EQ(progress.OnInstallProgress(0), 98);
    EXPECT_EQ(progress.OnInstallProgress(1.0), 100);
}

TEST(InstallProgressTest, BarsStayWithinTheirBounds) {
    // Clamp must give 100 and 0 for scales outside 0..1, whatever OnDownloadProgress returns for
    // them.
    EXPECT_EQ(InstallProgress::Clamp(InstallProgress(5.0).OnDownloadProgress(1.0)), 100);
    EXPECT_EQ(InstallProgress::Clamp(InstallProgress(-1.0).OnDownloadProgress(1.0)), 0);
}

// Scales from the command line and fractions from a package far outside int
// once multiplied out: the percentage is the nearest end, never undefined.
TEST(InstallProgressTest, ValuesFarOutOfRangeGiveTheNearestEnd) {
    // A huge scale acts like 1 (0.5 gives 50 of download) and a negative one like 0, which leaves
    // all 100 points to the install (0.5 gives 50). A NaN fraction counts as a silent event (74),
    // and a NaN scale gives 0.
    const double huge = 1e300;
    EXPECT_EQ(InstallProgress(huge).OnDownloadProgress(0.5), 50);
    EXPECT_EQ(InstallProgress(-huge).OnDownloadProgress(0.5), 0);
    EXPECT_EQ(InstallProgress(0.7).OnDownloadProgress(huge), 70);
    EXPECT_EQ(InstallProgress(0.7).OnDownloadProgress(-huge), 0);
    EXPECT_EQ(InstallProgress(huge).OnInstallProgress(0.5), 100);
    EXPECT_EQ(InstallProgress(-huge).OnInstallProgress(0.5), 50);
    EXPECT_EQ(InstallProgress(0.7).OnInstallProgress(huge), 100);
    EXPECT_EQ(InstallProgress(0.7).OnInstallProgress(-huge), 74);
    EXPECT_EQ(InstallProgress(0.7).OnInstallProgress(std::nan("")), 74);
    EXPECT_EQ(InstallProgress(std::nan("")).OnDownloadProgress(1.0), 0);
}

// The inner scope destroys the display before the file is flushed and rewound, so anything it
// writes when it ends is captured too. The read loop stops when fread returns 0.
std::string Captured(bool terminal, void (*draw)(ProgressDisplay&)) {
    const std::string path = (testsupport::NewFolder("display") / "out").string();
    std::FILE* out = std::fopen(path.c_str(), "w+b");
    {
        ProgressDisplay display(out, terminal);
        draw(display);
    }
    std::fflush(out);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, got);
    std::fclose(out);
    return text;
}

TEST(ProgressDisplayTest, PlainLinesOnlyWhenThePercentageChanges) {
    // A second 10% with another speed prints nothing. ShowInstall(120) and Finish together yield
    // one 100% line.
    const std::string text = Captured(false, [](ProgressDisplay& d) {
        d.ShowDownload(10, 1024);
        d.ShowDownload(10, 2048);
        d.ShowInstall(75);
        d.ShowInstall(120);
        d.Finish();
    });
    EXPECT_EQ(text, "progress 10%\nprogress 75%\nprogress 100%\n");
}

TEST(ProgressDisplayTest, TerminalRedrawsOneLine) {
    const std::string text = Captured(true, [](ProgressDisplay& d) {
        d.ShowDownload(50, 3.5 * 1024 * 1024);
        d.ShowInstall(100);
        d.Finish();
    });
    // The second bar has no speed text, so it is shorter. Blanks as many as the length difference
    // cover what remains of the first. At 50% the bar fills 15 of its 30 cells.
    const std::string first = ProgressDisplay::FormatBar(50, "3.5 MiB/s");
    const std::string second = ProgressDisplay::FormatBar(100, "");
    EXPECT_EQ(text,
              "\r" + first + "\r" + second + std::string(first.size() - second.size(), ' ') + "\n");
    EXPECT_NE(first.find("[###############...............]  50%"), std::string::npos) << first;
}

// A stage's line stands on its own: on a terminal the bar's line is closed
// first and the bar is drawn again below it.
TEST(ProgressDisplayTest, StageLinesStandOnTheirOwn) {
    // A speed of -1 shows no speed text, so this bar matches FormatBar(50, ""). On a terminal a
    // newline closes the bar before the stage line, then the bar is drawn again.
    auto draw = [](ProgressDisplay& d) {
        d.ShowDownload(50, -1);
        d.ShowStage("installing");
        d.ShowInstall(50);
        d.Finish();
    };
    EXPECT_EQ(Captured(false, draw), "progress 50%\ninstalling\n");
    const std::string bar = ProgressDisplay::FormatBar(50, "");
    EXPECT_EQ(Captured(true, draw), "\r" + bar + "\ninstalling\n\r" + bar + "\n");
}

TEST(ProgressDisplayTest, FormatsSpeeds) {
    // Below 1024 the speed is whole bytes. Above it the speed is one decimal of KiB or MiB: 1536 /
    // 1024 = 1.5.
    EXPECT_EQ(ProgressDisplay::FormatSpeed(512), "512 B/s");
    EXPECT_EQ(ProgressDisplay::FormatSpeed(1536), "1.5 KiB/s");
    EXPECT_EQ(ProgressDisplay::FormatSpeed(10.0 * 1024 * 1024), "10.0 MiB/s");
}

}  // namespace
