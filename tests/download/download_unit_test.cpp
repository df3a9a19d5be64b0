/*
 * Checks the download helpers on their own, with no server: the digest taken from a URL's last
 * folder, file MD5s whole and in pieces, digest comparison, splitting a length into byte ranges,
 * reading Content-Range, and the stall limit read from TARVO_STALL_SECONDS. Each test builds its
 * inputs in a new folder or in the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "download/byte_ranges.h"
#include "download/download_settings.h"
#include "download/integrity_check.h"
#include "support/environment.h"
#include "support/test_folder.h"

TEST(IntegrityCheckTest, DigestIsTheLastFolderOfTheUrl) {
    struct Case {
        const char* url;
        const char* digest;
    };
    const Case cases[] = {
        {"http://h/0cc175b9c0f1b6a831c399e269772661/setup.exe", "0cc175b9c0f1b6a831c399e269772661"},
        {"https://h/a/downloads/setup.exe", "downloads"},
        {"http://h/d/setup.exe?x=1/2", "setup.exe?x=1"},  // a query "/" counts like any other
        {"setup.exe", ""},
        {"/setup.exe", ""},
        {"", ""},
    };
    // The expected digest is the text between the last two slashes of the whole URL; with no such
    // folder it is empty.
    for (const auto& c : cases) EXPECT_EQ(GetUrlMd5(c.url), c.digest) << c.url;
}

TEST(IntegrityCheckTest, FileDigestIsLowercaseHexOrEmptyWhenUnreadable) {
    const auto folder = testsupport::NewFolder("md5");
    testsupport::WriteFile(folder / "abc", "abc");
    testsupport::WriteFile(folder / "empty", "");
    // The well-known MD5 values of "abc" and of empty input; an unreadable file gives an empty
    // string.
    EXPECT_EQ(GetFileMd5((folder / "abc").string()), "90a2a1e4c5438f9948b1074c459f4692");
    EXPECT_EQ(GetFileMd5((folder / "empty").string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GetFileMd5((folder / "missing").string()), "");
}

TEST(IntegrityCheckTest, PiecewiseDigestMatchesTheFileDigest) {
    const auto folder = testsupport::NewFolder("piecewise");
    std::string content;
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7));
    testsupport::WriteFile(folder / "f", content);
    Md5Digest digest;
    // The first 70000 bytes are read from the file and the rest are fed from memory; the result
    // must match hashing the file in one go.
    ASSERT_TRUE(digest.UpdateFromFile((folder / "f").string(), 70000));
    digest.Update(content.data() + 70000, content.size() - 70000);
    EXPECT_EQ(digest.Finish(), GetFileMd5((folder / "f").string()));
    // Asking the file for more bytes than it holds fails.
    EXPECT_FALSE(digest.UpdateFromFile((folder / "f").string(), content.size() + 1));
}

TEST(IntegrityCheckTest, DigestsCompareWithoutLetterCase) {
    EXPECT_TRUE(SameDigest("90a2a1e4c5438f9948b1074c459f4692", "90DAD17FCFF9DC007EECF3757E79146E"));
    EXPECT_FALSE(
        SameDigest("90a2a1e4c5438f9948b1074c459f4692", "90d3ec88cd651c2a7c2617215c4a0222"));
    // A digest one character short does not match.
    EXPECT_FALSE(SameDigest("90a2a1e4c5438f9948b1074c459f4692", "90a2a1e4c5438f9948b1074c459f469"));
}

// Below 20971520 bytes there is one range; from there on two halves. For 30000001 the first half
// is 15000000 bytes (0-14999999) and the second takes the odd byte; RangeText gives inclusive
// "first-last".
TEST(ByteRangesTest, OneRangeBelowTwentyMebibytesTwoFromThere) {
    struct Case {
        int64_t length;
        std::vector<std::string> ranges;
    };
    const Case cases[] = {
        {256, {"0-255"}},
        {10485759, {"0-10485758"}},
        {10485760, {"0-10485759"}},
        {20971519, {"0-20971518"}},
        {20971520, {"0-10485759", "10485760-20971519"}},
        {30000001, {"0-14999999", "15000000-30000000"}},
        // Past the 32-bit limit.
        {5000000001LL, {"0-2499999999", "2500000000-5000000000"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const auto& range : SplitIntoRanges(c.length)) {
            texts.push_back(RangeText(range.first, range.last));
        }
        EXPECT_EQ(texts, c.ranges) << c.length;
    }
}

TEST(ByteRangesTest, ReadsContentRange) {
    // last is inclusive and total is the number after the slash.
    const auto full = ParseContentRange("bytes 15000000-30000000/30000001");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->first, 15000000);
    EXPECT_EQ(full->last, 30000000);
    EXPECT_EQ(full->total, 30000001);
    // A "*" total reads as -1, and values past 32 bits parse.
    const auto big = ParseContentRange("bytes 2500000000-5000000000/*");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->last, 5000000000LL);
    EXPECT_EQ(big->total, -1);
    // Refused: empty, an unsatisfied range, last before first, another unit, a non-number and a
    // missing total.
    for (const char* bad :
         {"", "bytes */100", "bytes 5-4/10", "items 0-1/2", "bytes 0-x/2", "bytes 0-1"}) {
        EXPECT_FALSE(ParseContentRange(bad)) << bad;
    }
}

// Only a positive number of seconds shortens the stall limit; anything else
// leaves the installer's own 60 s, and libcurl gets at least a whole second.
TEST(DownloadSettingsTest, StallLimitFromTheEnvironment) {
    struct Case {
        const char* value;
        double seconds;
        long whole;
        long milliseconds;
    };
    // "0.3" keeps its fraction in stallSeconds and gives 300 ms, while the whole-second form
    // rounds up to 1. Zero, negative, overflowing, NaN and trailing-text values all fall back to
    // 60.
    const Case cases[] = {
        {"0.3", 0.3, 1, 300},     {"2", 2.0, 2, 2000},     {"", 60.0, 60, 60000},
        {"0", 60.0, 60, 60000},   {"-5", 60.0, 60, 60000}, {"1e999", 60.0, 60, 60000},
        {"nan", 60.0, 60, 60000}, {"3s", 60.0, 60, 60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Set before FromConfig, which reads the variable when called.
        testsupport::SetVariable("TARVO_STALL_SECONDS", c.value);
        const DownloadSettings settings = DownloadSettings::FromConfig();
        EXPECT_DOUBLE_EQ(settings.stallSeconds, c.seconds);
        EXPECT_EQ(settings.StallWholeSeconds(), c.whole);
        EXPECT_EQ(settings.StallMilliseconds(), c.milliseconds);
    }
    // Unset so later tests in the process see the default.
    testsupport::UnsetVariable("TARVO_STALL_SECONDS");
}
