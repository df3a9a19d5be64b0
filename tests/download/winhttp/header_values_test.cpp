/*
 * Tests the header dialect used by the WinHTTP client. ExtractGroups matches a pattern, whose
 * translation TranslateHeaderPattern shows, against a text and collects each braced group once per
 * value, ignoring letter case. ExtractHeaderValues reads responseHeader and fills the charset,
 * length, cookie and location fields. Further tests cover TrimChars, a half-megabyte header line,
 * and SendHttpRequest refusing bad input before anything is sent.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "download/header_pattern.h"
#include "download/winhttp_client.h"

namespace {

// One pattern, the text it runs over, and every group expected, in order.
struct MatchCase {
    const char* pattern;
    const char* text;
    std::vector<std::string> groups;
};

// gtest names a failing parameter by its pattern instead of dumping the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.pattern;
}

class HeaderPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(HeaderPatternTest, CollectsTheGroupOfEveryMatchOnce) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(ExtractGroups(c.pattern, c.text), c.groups) << TranslateHeaderPattern(c.pattern);
}

// In "x=Abc x=ABC x=abd" the second match differs from the first only in case, so two groups come
// back. The last row yields an empty vector because no line holds the literal.
INSTANTIATE_TEST_SUITE_P(
    Dialect, HeaderPatternTest,
    testing::Values(
        // Letter case is ignored in pattern and text; the first spelling is kept.
        MatchCase{"Content-Length: {[0-9]+}", "content-length: 42\r\n", {"42"}},
        MatchCase{
            "charset={[A-Za-z0-9\\-_]+}", "Content-Type: text/html; CHARSET=UTF-8\r\n", {"UTF-8"}},
        MatchCase{"x={\\w}", "x=Abc x=ABC x=abd", {"Abc", "abd"}},
        // \b is a blank (not a word boundary), \n any of CR LF, CR, LF.
        MatchCase{"k:\\b*{\\z}\\n", "k: \t12\rk:34\nk:5\r\n", {"12", "34", "5"}},
        MatchCase{"k:{\\b}", "k:\tk: ", {"\t", " "}},
        // \q is a quoted text, quotes included; \a, \c, \d and \h single characters.
        MatchCase{"v={\\q}", "v=\"a b\" v='c' v=d", {"\"a b\"", "'c'"}},
        MatchCase{"{\\c\\d\\a\\h}", "--x1zF--", {"x1zF"}},
        // ( ) groups without capturing; . is any character, line ends included.
        MatchCase{"(ab)+{c}", "ababc", {"c"}}, MatchCase{"a{.}b", "a\nb", {"\n"}},
        // A lazy quantifier stops at the first line end.
        MatchCase{
            "Location: {https?:.+?\\n}", "Location: http://h/a\r\nX: 1\r\n", {"http://h/a\r\n"}},
        MatchCase{"Set-Cookie:\\b*{.+?}\\n", "no cookies here\r\n", {}}));

TEST(HeaderPatternTest, RejectsAPatternOutsideTheDialect) {
    // An unclosed bracket class and a trailing backslash both throw std::invalid_argument from
    // ExtractGroups.
    EXPECT_THROW(ExtractGroups("{[a-z}", "abc"), std::invalid_argument);
    EXPECT_THROW(ExtractGroups("abc\\", "abc"), std::invalid_argument);
}

// A hostile server's header line of hundreds of kilobytes: a matcher that
// recursed once per character would overflow the stack here.
TEST(HeaderPatternTest, MatchesAcrossAVeryLongHeaderLine) {
    const std::string value(512 * 1024, 'v');
    WinHttpClient client("http://127.0.0.1/");
    client.responseHeader = "HTTP/1.1 302 Found\r\nSet-Cookie: " + value +
                            "\r\nLocation: http://h/" + value + "\r\n\r\n";
    client.ExtractHeaderValues();
    // The single cookie gets a ; appended, and the location keeps its CRLF, as in the fixture
    // rows.
    EXPECT_EQ(client.responseCookies, value + ";");
    EXPECT_EQ(client.location, "http://h/" + value + "\r\n");

    const std::string unended = "Location: http:" + value;
    // With no line end after the value, the lazy .+? has nothing to stop at, so no group is found
    // instead of the rest of the text.
    EXPECT_EQ(ExtractGroups("Location: {https?:.+?\\n}", unended), std::vector<std::string>{});
}

TEST(TrimCharsTest, RemovesOnlyTheGivenCharactersAtBothEnds) {
    // Inner spaces and semicolons stay; only runs of the listed characters at each end go, and an
    // all-trimmed or empty input gives "".
    EXPECT_EQ(TrimChars("  a; b ;  ", " "), "a; b ;");
    EXPECT_EQ(TrimChars(";; a ;;", "; "), "a");
    EXPECT_EQ(TrimChars("    ", " "), "");
    EXPECT_EQ(TrimChars("", " "), "");
}

// Raw headers as the stack hands them over, and what the client takes from them.
struct HeaderCase {
    const char* name;
    const char* header;
    const char* charset;
    // Kept as 64 bits, so 5000000000 fits; it is 0 when no Content-Length is present.
    uint64_t contentLength;
    const char* cookies;
    const char* location;
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderValuesTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderValuesTest, FillsTheFieldsFromTheRawHeader) {
    const HeaderCase& c = GetParam();
    WinHttpClient client("http://127.0.0.1/");
    client.responseHeader = c.header;
    client.ExtractHeaderValues();
    EXPECT_EQ(client.responseCharset, c.charset);
    EXPECT_EQ(client.contentLength, c.contentLength);
    EXPECT_EQ(client.responseCookies, c.cookies);
    EXPECT_EQ(client.location, c.location);
}

// Cookies are joined by "; " and end in ";". A repeat that differs only in case is dropped, and a
// cookie already ending in ";" gets no second one, so "a=1; Path=/" and "b=2" give "a=1; Path=/;
// b=2;". Only an absolute location is taken.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, HeaderValuesTest,
    testing::Values(
        HeaderCase{"Charset",
                   "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gb2312\r\n"
                   "Content-Length: 1234\r\n\r\n",
                   "gb2312", 1234, "", ""},
        HeaderCase{"LowerCaseLength", "HTTP/1.1 200 OK\r\ncontent-length: 987654\r\n\r\n", "",
                   987654, "", ""},
        HeaderCase{"LengthBeyond32Bits", "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n",
                   "", 5000000000ULL, "", ""},
        HeaderCase{"TwoCookiesAndARepeatedOne",
                   "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie:\tb=2\r\n"
                   "set-cookie: A=1; path=/\r\n\r\n",
                   "", 0, "a=1; Path=/; b=2;", ""},
        HeaderCase{"CookieEndingWithSemicolon", "HTTP/1.1 200 OK\r\nSet-Cookie: c=3;\r\n\r\n", "",
                   0, "c=3;", ""},
        HeaderCase{"Location",
                   "HTTP/1.1 302 Found\r\nLocation: https://cdn.example/0f/setup.exe\r\n"
                   "Content-Length: 0\r\n\r\n",
                   "", 0, "", "https://cdn.example/0f/setup.exe\r\n"},
        HeaderCase{"RelativeLocationIsNotTaken",
                   "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n", "", 0, "", ""}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Each row must make SendHttpRequest return false and leave the row's code in lastErrorCode.
TEST(WinHttpClientTest, RefusesAnEmptyUrlAndUnknownVerbsBeforeSending) {
    struct Case {
        const char* url;
        const char* verb;
        uint32_t error;
    };
    for (const Case& c : {Case{"", "GET", 3u}, Case{"http://127.0.0.1:1/", "PUT", 87u},
                          Case{"http://127.0.0.1:1/", "", 87u},
                          Case{"ftp://127.0.0.1/x", "get", WinHttpClient::kErrorUnrecognizedScheme},
#ifdef _WIN32
                          // WinHTTP's own URL parser finds no known scheme there.
                          Case{"no url at all", "post", WinHttpClient::kErrorUnrecognizedScheme}
#else
                          // Elsewhere, an address without a scheme is reported as an invalid URL
                          // instead.
                          Case{"no url at all", "post", WinHttpClient::kErrorInvalidUrl}
#endif
         }) {
        WinHttpClient client(c.url);
        EXPECT_FALSE(client.SendHttpRequest(c.verb)) << c.url << " " << c.verb;
        EXPECT_EQ(client.lastErrorCode, c.error) << c.url << " " << c.verb;
    }
}

}  // namespace
