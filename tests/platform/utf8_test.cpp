/*
 * Checks the UTF-8 helpers. They count and cut text by whole characters, validate strictly, and
 * replace ill-formed bytes so that the result always validates and already valid text passes
 * through unchanged.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, CountsAndCutsWholeCharacters) {
    EXPECT_EQ(platform::Utf8Length("a音b"), 3u);
    // The count is in characters, not bytes, so 2 takes the one-byte "a" and the three-byte "音",
    // which is 4 bytes in all.
    EXPECT_EQ(platform::Utf8Prefix("a音b", 2), "a音");
    // A count past the last character gives back the whole text.
    EXPECT_EQ(platform::Utf8Prefix("a音b", 9), "a音b");
    EXPECT_EQ(platform::Utf8Prefix("音", 0), "");
}

TEST(Utf8Test, ValidatesStrictly) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"音频 😀", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE9\x9F", false},          // cut short
        {"\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << c.text;
        // Whatever the input, the repaired text must pass the strict check.
        const std::string valid = platform::ToValidUtf8(c.text);
        EXPECT_TRUE(platform::IsValidUtf8(valid)) << c.text;
        if (c.valid) {
            EXPECT_EQ(valid, c.text);
        }
    }
}

TEST(Utf8Test, ReplacesEachIllFormedPieceOnce) {
    // The UTF-8 encoding of the replacement character U+FFFD.
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"a\xE9\x9F"
         "b",
         "a" + r + "b"},                      // a cut-short character is one piece
        {"\xF4\x90\x80\x80", r + r + r + r},  // nothing past U+10FFFF starts with F4 90
        {"\xC0\xAF", r + r},                  // overlong
        {"\xE9\x9F\xB3\xE9\x9F", "音" + r},
        {"\xFE\xFF", r + r},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(platform::ToValidUtf8(text), valid);
}

}  // namespace
