#include "core/dictionary/case_fixes.hpp"
#include "core/dictionary/word_match.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tessaryn {
namespace {

    // The pass as the terms are applied one after the other.
    std::string one_term_at_a_time(std::string text, std::vector<std::string> const& terms)
    {
        for (auto const& term : terms)
            text = replace_whole_word(text, term, term);
        return text;
    }

    TEST(RestoreTermCase, GivesWhatTheTermsGiveOneAtATime)
    {
        struct Case {
            std::string text;
            std::vector<std::string> terms;
            std::string expected;
        };
        std::vector<Case> const cases {
            { "i moved to new york, NEW YORKER", { "New York" }, "i moved to New York, NEW YORKER" },
            // A later term overwrites the part of an earlier match it covers.
            { "new york", { "New York", "YORK" }, "New YORK" },
            { "new york", { "YORK", "New York" }, "New York" },
            // One term's matches do not overlap: "ab ab ab" holds one match of "Ab Ab".
            { "ab ab ab", { "Ab Ab" }, "Ab Ab ab" },
            { "use .net and asp.net", { ".NET" }, "use .NET and asp.net" },
            { "it's its it", { "It's" }, "It's its it" },
            { "kubernetes2 kubernetes-2", { "Kubernetes" }, "kubernetes2 Kubernetes-2" },
            { "café CAFÉ cafÉ", { "Café" }, "Café CAFÉ cafÉ" },
            { "tessaryn's", { "Tessaryn" }, "tessaryn's" },
            { "ab\xff"
              "ab",
                { "AB" },
                "AB\xEF\xBF\xBD"
                "AB" },
            { "", { "X" }, "" },
            { "no terms", {}, "no terms" },
            { "xx", { "", "Xx" }, "Xx" },
        };
        for (auto const& c : cases) {
            EXPECT_EQ(restore_term_case(c.text, c.terms), c.expected) << c.text;
            EXPECT_EQ(one_term_at_a_time(c.text, c.terms), c.expected) << c.text;
        }
    }

    TEST(RestoreTermCase, AgreesWithOneTermAtATimeOnGeneratedTexts)
    {
        // A small alphabet makes overlaps, repeats and boundaries common.
        std::vector<std::string> const pieces { "a", "A", "b", "B", " ", "'", "-", "1", "\xC3\xA9", "\xC3\x89" };
        std::mt19937 random(11);
        auto made = [&](size_t longest) {
            std::string text;
            size_t length = std::uniform_int_distribution<size_t>(1, longest)(random);
            for (size_t i = 0; i < length; ++i)
                text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
            return text;
        };
        for (int round = 0; round < 5000; ++round) {
            auto text = made(30);
            std::vector<std::string> terms(std::uniform_int_distribution<size_t>(1, 6)(random));
            for (auto& term : terms)
                term = made(5);
            ASSERT_EQ(restore_term_case(text, terms), one_term_at_a_time(text, terms))
                << "text `" << text << "` terms " << testing::PrintToString(terms);
        }
    }

}
}
