/*
 * Checks the two converters in platform/code_page. ConvertCodePage is strict: it returns nullopt
 * for text invalid in its source page, for an unknown page, or for UTF-8 that is not well formed,
 * even from UTF-8 to UTF-8. DecodeCodePage never fails: each byte sequence that is no text becomes
 * U+FFFD, and an unknown page is read as UTF-8. Given a tail pointer, it holds back a character
 * cut short at the end instead of replacing it. On POSIX the ANSI page follows the locale from
 * LC_ALL.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

// "音频" in GBK.
const std::string kGbk = "\xD2\xF4\xC6\xB5";

TEST(CodePageTest, ConvertsBetweenGbkAndUtf8) {
    EXPECT_EQ(platform::ConvertCodePage(kGbk, 936, platform::kCodePageUtf8), "音频");
    EXPECT_EQ(platform::ConvertCodePage("音频", platform::kCodePageUtf8, 936), kGbk);
    // Empty input converts to an empty string, not nullopt.
    EXPECT_EQ(platform::ConvertCodePage("", 936, platform::kCodePageUtf8), "");
}

TEST(CodePageTest, RefusesTextInvalidInItsCodePage) {
    // Covers invalid UTF-8, a GBK lead byte with no second byte, and an unknown code page, all
    // refused.
    EXPECT_EQ(platform::ConvertCodePage("\xFF\xFE", platform::kCodePageUtf8, 936), std::nullopt);
    EXPECT_EQ(platform::ConvertCodePage("\xD2", 936, platform::kCodePageUtf8), std::nullopt);
    EXPECT_EQ(platform::ConvertCodePage("abc", 4242424, platform::kCodePageUtf8), std::nullopt);
}

TEST(CodePageTest, TextConvertedIntoUtf8IsWellFormed) {
    // The system converter hands code points past U+10FFFF on as UTF-8.
    for (const char* text : {"\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF", "ok\xED\xA0\x80"}) {
        // Converting UTF-8 into UTF-8 still validates, so ill-formed input is refused instead of
        // passed through.
        EXPECT_EQ(platform::ConvertCodePage(text, platform::kCodePageUtf8, platform::kCodePageUtf8),
                  std::nullopt)
            << text;
        EXPECT_EQ(platform::ConvertCodePage(text, platform::kCodePageUtf8, 936), std::nullopt);
    }
}

// The replacement character U+FFFD in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

// In "gbk cut short", three of four bytes decode the first character and the lone fourth byte
// becomes one U+FFFD. In "stray bytes", each of the three bad bytes gets its own U+FFFD. In "gbk
// bytes read as utf-8", the first two bytes are replaced and the last two are kept, because they
// read as valid UTF-8.
TEST(CodePageTest, DecodingReplacesWhatIsNoTextAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        unsigned codePage;
        std::string text;
    } cases[] = {
        {"gbk", kGbk + "\r", 936, "音频\r"},
        {"byte invalid in gbk", "a\xFF" + kGbk, 936, "a" + kFffd + "音频"},
        {"gbk cut short", "Error=" + kGbk.substr(0, 3), 936, "Error=音" + kFffd},
        {"utf-8", "音频", platform::kCodePageUtf8, "音频"},
        {"stray bytes",
         "a\x80\xC0\xAF"
         "b",
         platform::kCodePageUtf8, "a" + kFffd + kFffd + kFffd + "b"},
        {"past U+10FFFF", "\xF4\x90\x80\x80!", platform::kCodePageUtf8,
         kFffd + kFffd + kFffd + kFffd + "!"},
        {"surrogate", "\xED\xA0\x80", platform::kCodePageUtf8, kFffd + kFffd + kFffd},
        {"utf-8 cut short", "Error=\xE9\x9F", platform::kCodePageUtf8, "Error=" + kFffd},
        {"unknown code page reads as utf-8", "Error=x\xFF", 4242424, "Error=x" + kFffd},
        {"gbk bytes read as utf-8", "Error=" + kGbk, platform::kCodePageUtf8,
         "Error=" + kFffd + kFffd + "\xC6\xB5"},
        {"empty", "", 936, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DecodeCodePage(c.bytes, c.codePage), c.text) << c.name;
    }
}

// tail starts at 99, so each case also shows that the tail is always written. An unfinished UTF-8
// or GBK character at the end is left out of the text, and its byte count is returned instead (2,
// 3 or 1). A byte no character can start with, or a start that no valid character could complete,
// is replaced and leaves tail 0.
TEST(CodePageTest, ACharacterCutShortAtTheEndCanBeKeptBack) {
    struct Case {
        std::string bytes;
        unsigned codePage;
        std::string text;
        size_t tail;
    } cases[] = {
        {"ab\xE9\x9F", platform::kCodePageUtf8, "ab", 2},
        {"ab\xF0\x9F\x98", platform::kCodePageUtf8, "ab", 3},
        {"ab\xE9\x9F\xB3", platform::kCodePageUtf8, "ab音", 0},
        {"ab\xFF", platform::kCodePageUtf8, "ab" + kFffd, 0},
        {"ab\xE0\x80", platform::kCodePageUtf8, "ab" + kFffd + kFffd, 0},  // no character starts so
        {"ab\xD2", 936, "ab", 1},
        {kGbk, 936, "音频", 0},
    };
    for (const Case& c : cases) {
        size_t tail = 99;
        EXPECT_EQ(platform::DecodeCodePage(c.bytes, c.codePage, &tail), c.text) << c.bytes;
        EXPECT_EQ(tail, c.tail) << c.bytes;
    }
}

#ifndef _WIN32
// On POSIX the ANSI code page is the locale's codeset (Windows has its own).
TEST(CodePageTest, AnsiIsTheLocaleEncoding) {
    ::setenv("LC_ALL", "zh_CN.GBK", 1);
    // With LC_ALL set to a GBK locale, the ANSI page is GBK and decodes the GBK bytes. Under the C
    // locale it reports UTF-8.
    EXPECT_EQ(platform::CodePageEncodingName(platform::kCodePageAnsi), "GBK");
    EXPECT_EQ(platform::DecodeCodePage(kGbk, platform::kCodePageAnsi), "音频");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(platform::CodePageEncodingName(platform::kCodePageAnsi), "UTF-8");
    ::unsetenv("LC_ALL");
}
#endif

}  // namespace
