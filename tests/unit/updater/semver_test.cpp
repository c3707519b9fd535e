#include "updater/semver.hpp"

#include <gtest/gtest.h>

using namespace tessaryn::updater;

TEST(Semver, ParsesVersionsAndRefusesMalformedOnes)
{
    struct Case {
        char const* text;
        char const* normalised; // nullptr: refused
    };
    Case const cases[] = {
        { "0.5.1", "0.5.1" },
        { "v0.6.0", "0.6.0" },
        { "1.0.0-rc.1+build.7", "1.0.0-rc.1+build.7" },
        { "1.0.0-alpha-1", "1.0.0-alpha-1" },
        { "18446744073709551615.0.0", "18446744073709551615.0.0" },
        { "", nullptr },
        { "v", nullptr },
        { "1.2", nullptr },
        { "1.2.3.4", nullptr },
        { "01.2.3", nullptr },
        { "1.2.3-", nullptr },
        { "1.2.3-01", nullptr },
        { "1.2.3-a..b", nullptr },
        { "1.2.3+", nullptr },
        { "1.2.3 ", nullptr },
        { " 1.2.3", nullptr },
        { "1.2.3-ä", nullptr },
        { "18446744073709551616.0.0", nullptr },
        { "-1.0.0", nullptr },
        { "x.y.z", nullptr },
    };
    for (auto const& c : cases) {
        auto parsed = parse_version(c.text);
        if (c.normalised) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->to_string(), c.normalised);
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
    EXPECT_FALSE(parse_version(std::string(300, '1')));
}

TEST(Semver, OrdersByPrecedence)
{
    // Each version is lower than the next.
    char const* ascending[] = {
        "0.5.0",
        "0.5.1-beta",
        "0.5.1",
        "0.5.2",
        "0.9.0",
        "0.10.0", // numbers, not text: 10 > 9
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0",
        "2.0.0",
    };
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto lower = *parse_version(ascending[i]);
        auto higher = *parse_version(ascending[i + 1]);
        EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(higher, lower) << ascending[i + 1] << " > " << ascending[i];
    }
    EXPECT_EQ(*parse_version("1.0.0+build.1"), *parse_version("v1.0.0+other"));
}
