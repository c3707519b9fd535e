#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/transcription/brand_mishearings.hpp"
#include "core/transcription/transcription.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tessaryn;
using test_support::LogCapture;

namespace {

std::vector<DictEntry> dictionary(std::initializer_list<DictEntry> entries)
{
    return entries;
}

}

TEST(BrandMishearings, TableIsWellFormed)
{
    std::set<std::string_view> distinct(BRAND_MISHEARINGS.begin(), BRAND_MISHEARINGS.end());
    EXPECT_EQ(distinct.size(), 44u);
    for (auto word : BRAND_MISHEARINGS) {
        EXPECT_GE(word.size(), 5u) << word;
        EXPECT_LE(word.size(), 11u) << word;
        EXPECT_TRUE(std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; })) << word;
        EXPECT_NE(word, "tessaryn");
    }
}

TEST(CorrectionTerms, ProductNameFirstDeduplicatedLongestFirst)
{
    auto terms = correction_terms(dictionary({
        { "  Kubernetes ", {} }, { "TESSARYN", {} }, // the product name again, ignoring case
        { "Xcode", {} }, { "Swift", {} }, { "kubernetes", {} }, // an earlier term again
        { "\u00a0\u3000", {} }, // only white space
        { "Postgres", {} }, // as long as the product name: stays behind it
        { "café", {} }, // four characters, five bytes
    }));
    EXPECT_EQ(terms, (std::vector<std::string> { "Kubernetes", "Tessaryn", "Postgres", "Xcode", "Swift", "café" }));
    EXPECT_EQ(correction_terms({}), (std::vector<std::string> { "Tessaryn" }));

    // A term far longer than the list is long still sorts first, the others in order.
    std::string const long_term(5000, 'z');
    EXPECT_EQ(correction_terms(dictionary({ { "Swift", {} }, { long_term, {} }, { "Xcode", {} } })),
        (std::vector<std::string> { long_term, "Tessaryn", "Swift", "Xcode" }));
}

TEST(CorrectionTerms, ALargeDictionaryKeepsStoredOrderWithinEachLength)
{
    // Case-only repeats of earlier terms and padded forms among 30,000 distinct terms.
    std::vector<DictEntry> entries;
    std::vector<std::vector<std::string>> by_length(12);
    for (int i = 0; i < 30000; ++i) {
        std::string term = "T" + std::to_string(i * 7919 % 100003);
        entries.push_back({ term, {} });
        by_length[term.size()].push_back(term);
        if (i % 3 == 0)
            entries.push_back({ " t" + term.substr(1) + " ", {} });
    }
    std::vector<std::string> expected;
    for (size_t length = by_length.size(); length-- > 0;) {
        if (length == 8)
            expected.push_back("Tessaryn");
        expected.insert(expected.end(), by_length[length].begin(), by_length[length].end());
    }
    EXPECT_EQ(correction_terms(entries), expected);
}

TEST(PostprocessTranscript, ProductNamePass)
{
    struct Case {
        char const* text;
        char const* expected;
    };
    Case const cases[] = {
        { "I love tessarin.", "I love Tessaryn." },
        { "TESSARIN and Tesarin", "Tessaryn and Tessaryn" },
        { "tessarin's hotkey", "Tessaryn's hotkey" },
        { "tessarin2", "Tessaryn2" }, // digits end a word
        { "tessarinx", "tessarinx" }, // part of a longer run of letters
        { "tessariné", "tessariné" }, // an accented letter belongs to the word here
        { "\u212Aessarin", "\u212Aessarin" }, // Kelvin sign lower-cases to k, not t: no match
        { "te\u0301ssarin", "te\u0301ssarin" }, // a combining mark is alphabetic and joins the word
        { "   ", "   " },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(postprocess_transcript(c.text, {}, false), c.expected) << c.text;
}

TEST(PostprocessTranscript, FullLowerCasingAppliesToMishearings)
{
    // The Kelvin sign's full lower-case form is an ASCII "k"; dotless and dotted capital I do
    // not fold to "i", so an ASCII-only fold would disagree with these outcomes.
    auto table_has
        = [](std::string_view word) { return std::ranges::find(BRAND_MISHEARINGS, word) != BRAND_MISHEARINGS.end(); };
    ASSERT_TRUE(table_has("tessarin"));
    EXPECT_EQ(unicode::encode_utf8(unicode::to_lower_full(U"TESSARİN")), "tessari\u0307n");
    EXPECT_EQ(postprocess_transcript("TESSARİN", {}, false), "TESSARİN");
    EXPECT_EQ(unicode::encode_utf8(unicode::to_lower_full(U"\u212A")), "k");
}

TEST(PostprocessTranscript, LogsOriginalWordAndResult)
{
    LogCapture logs;
    EXPECT_EQ(postprocess_transcript("Hi TESSARIN", {}, true), "Hi Tessaryn");
    EXPECT_EQ(logs.messages(),
        (std::vector<std::string> {
            "🔤 Normalized 'TESSARIN' -> 'Tessaryn'", "Transcription (normalized brand): Hi Tessaryn" }));
    EXPECT_EQ(logs.lines().front().target, "tessaryn_lib::transcription");

    logs.clear();
    EXPECT_EQ(postprocess_transcript("", {}, true), "");
    EXPECT_EQ(logs.messages(), (std::vector<std::string> { "Transcription: " }));
}

TEST(PostprocessTranscript, DictionaryPassesInOrder)
{
    auto dict = dictionary({
        { "MacBook", { " mac book ", "" } },
        { "New York", { "NYC" } },
        { "kubernetes", {} }, // dropped as a duplicate of the next, but its variants still apply
        { "Kubernetes", { "k eights" } },
        { " ", { "ignored" } }, // an empty term: its variants are skipped
        { "Node.js", {} },
    });
    struct Case {
        char const* text;
        bool fuzzy;
        char const* expected;
    };
    Case const cases[] = {
        { "my macbook and MACBOOK", true, "my MacBook and MacBook" },
        { "a mac book in nyc", true, "a MacBook in New York" },
        { "new york, NEW YORK", true, "New York, New York" },
        { "kubernetess on nodejs", true, "kubernetes on Node.js" },
        { "kubernetess on nodejs", false, "kubernetess on nodejs" },
        { "ignored tessaryn", true, "ignored Tessaryn" },
        { "  tessarin  ", true, "  Tessaryn  " }, // never trimmed
        // The brand pass's possessive and a number survive fuzzy correction.
        { "tessarin's menu", true, "Tessaryn's menu" },
        { "Kubernetes's pods", true, "Kubernetes's pods" },
        { "Kubernetes2", true, "Kubernetes2" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(postprocess_transcript(c.text, dict, c.fuzzy), c.expected) << c.text;
}
