#include "core/ai_processor/rewrite.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    TEST(RewriteDashes, TurnsEnAndEmDashesIntoSentenceBreaks)
    {
        struct Case {
            std::string_view input;
            std::string_view expected;
        };
        Case const cases[] {
            { "Fast \u2014 really fast", "Fast. Really fast" },
            { "one\u2013two", "one. Two" },
            { "wait \u2014  3 more", "wait. 3 more" },
            { "end \u2014", "end. " },
            { "a \u2014 \u2014 b", "a.. B" },
            { "\u00fcber\u2014\u00e4hnlich", "\u00fcber. \u00c4hnlich" },
            { "well-known", "well-known" },
            // Full upper-casing may grow a letter; other dash-like characters stay.
            { "gro\u00df\u2014\u00dfe", "gro\u00df. SSe" },
            { "x \u2012 y \u2212 z", "x \u2012 y \u2212 z" },
            { "tab\t\u2014\u00a0\"quote\"", "tab. \"quote\"" },
            { "", "" },
        };
        for (auto const& [input, expected] : cases)
            EXPECT_EQ(rewrite_dashes(input), expected) << input;
    }

    TEST(RewriteDashes, KeepsInvalidUtf8BytesAndEndsTheSentenceOnThem)
    {
        EXPECT_EQ(rewrite_dashes("a\xff\u2014\xfe b"), "a\xff. \xfe b");
    }

}
}
