/*
 * Checks the rule applied before a redirect is followed: RedirectAllowed, given the current and
 * the target address, must accept only http or https targets, compare schemes regardless of letter
 * case, and refuse any step from https to http, which is the only step Downgrades reports.
 */
#include <gtest/gtest.h>

#include "download/redirect_rules.h"

// Redirects stay on http and https, and never leave https.
TEST(RedirectRulesTest, HttpsIsNeverLeftAndOnlyWebAddressesAreFollowed) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a/x", "http://b/y", true},     {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true},   {"HTTPS://a/x", "HTTPS://b/y", true},
        {"https://a/x", "http://b/y", false},   {"HTTPS://a/x", "Http://b/y", false},
        {"http://a/x", "ftp://b/y", false},     {"http://a/x", "file:///etc/passwd", false},
        {"https://a/x", "httpsx://b/y", false}, {"http://a/x", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
    EXPECT_TRUE(Downgrades("https://a/x", "http://a/x"));
    EXPECT_FALSE(Downgrades("http://a/x", "http://a/x"));
    EXPECT_FALSE(Downgrades("https://a/x", "https://a/y"));
}
