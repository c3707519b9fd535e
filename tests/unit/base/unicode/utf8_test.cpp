#include "base/unicode/utf8.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

namespace {

struct Case {
    std::string_view bytes;
    std::string_view repaired;
    bool well_formed;
};

// One U+FFFD for each maximal ill-formed subsequence, as ICU and the transcript
// corrections count them, so that every reader of outside bytes agrees.
constexpr std::string_view FFFD = "\xEF\xBF\xBD";

}

TEST(Utf8, RepairsEachMaximalIllFormedSubsequenceOnce)
{
    Case const cases[] = {
        { "plain", "plain", true },
        { "caf\xC3\xA9", "caf\xC3\xA9", true },
        { "a\xE2\x82z", "a\xEF\xBF\xBDz", false }, // truncated three-byte sequence: one replacement
        { "\xF0\x9F\x98", "\xEF\xBF\xBD", false }, // truncated four-byte sequence at the end
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false }, // overlong lead: every byte on its own
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false }, // surrogate
        { "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false }, // above U+10FFFF
        { "\x80x", "\xEF\xBF\xBDx", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(replace_ill_formed_utf8(c.bytes), c.repaired) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(is_well_formed_utf8(c.bytes), c.well_formed) << testing::PrintToString(std::string(c.bytes));
    }
    EXPECT_EQ(replace_ill_formed_utf8("\xFF"), FFFD);
}
