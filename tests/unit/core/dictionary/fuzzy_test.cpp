#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/fuzzy.hpp"
#include "core/dictionary/word_match.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tessaryn;

namespace {

// The matcher's rules as a plain scan of every candidate for every word, as the matcher
// was written before it kept an index: the reference the indexed matcher must agree with.
namespace reference {

    size_t ending_length(std::u32string_view word)
    {
        size_t ending = 0;
        if (word.ends_with(U"'s") || word.ends_with(U"'S"))
            ending = 2;
        else if (word.ends_with(U"'"))
            ending = 1;
        else
            while (ending < word.size() && word[word.size() - 1 - ending] >= U'0'
                && word[word.size() - 1 - ending] <= U'9')
                ++ending;
        return ending < word.size() ? ending : 0;
    }

    // Nothing decided, the word kept (an empty term), or the term.
    std::optional<std::string> decide(
        std::u32string_view word, bool before_ending, std::vector<std::string> const& terms)
    {
        auto lw = unicode::encode_utf8(unicode::ascii_lower(word));
        for (auto const& term : terms) {
            if (!is_fuzzy_candidate(term))
                continue;
            auto lc_chars = unicode::ascii_lower(unicode::decode_utf8(term));
            if (before_ending && ending_length(lc_chars) > 0)
                continue;
            auto lc = unicode::encode_utf8(lc_chars);
            if (lw == lc)
                return "";
            size_t nw = word.size();
            size_t nc = lc_chars.size();
            if (nw < 4 || nc < 5 || (nw > nc ? nw - nc : nc - nw) > 2)
                continue;
            std::string pw, pc;
            char_prefix(pw, lw, 2);
            char_prefix(pc, lc, 2);
            if (pw != pc || soundex(lw) != soundex(lc) || levenshtein(lw, lc) >= 4)
                continue;
            return term;
        }
        return std::nullopt;
    }

    std::string correct_word(std::u32string_view word, std::vector<std::string> const& terms)
    {
        if (size_t ending = ending_length(word)) {
            auto stem = word.substr(0, word.size() - ending);
            if (auto decided = decide(stem, true, terms))
                return decided->empty() ? unicode::encode_utf8(word)
                                        : *decided + unicode::encode_utf8(word.substr(stem.size()));
        }
        auto decided = decide(word, false, terms);
        return decided && !decided->empty() ? *decided : unicode::encode_utf8(word);
    }

    std::string fuzzy_correct(std::string_view text, std::vector<std::string> const& terms)
    {
        if (std::ranges::none_of(terms, is_fuzzy_candidate))
            return std::string(text);
        auto chars = unicode::decode_utf8(text);
        std::string out;
        for (size_t i = 0; i < chars.size();) {
            size_t end = i;
            while (end < chars.size() && is_word_char(chars[end]) == is_word_char(chars[i]))
                ++end;
            auto run = std::u32string_view(chars).substr(i, end - i);
            out += is_word_char(chars[i]) ? correct_word(run, terms) : unicode::encode_utf8(run);
            i = end;
        }
        return out;
    }

}

}

TEST(Soundex, AmericanSoundexCodes)
{
    struct Case {
        char const* word;
        char const* code;
    };
    Case const cases[] = {
        { "Tymczak", "T522" },
        { "Pfister", "P236" }, // first letter's code is not written again
        { "Ashcraft", "A261" }, // equal codes around H are written once
        { "Honeyman", "H555" }, // equal codes around a vowel are written again
        { "Robert", "R163" },
        { "Lee", "L000" }, // padded
        { "node.js", "N320" }, // the period is dropped, it does not separate letters
        { "o'brien", "O165" },
        { "Élan", "L500" }, // non-ASCII letters are removed before coding
        { "1234", "" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(soundex(c.word), c.code) << c.word;
}

TEST(Levenshtein, CountsCharactersNotBytes)
{
    EXPECT_EQ(levenshtein("kitten", "sitting"), 3u);
    EXPECT_EQ(levenshtein("", "abc"), 3u);
    EXPECT_EQ(levenshtein("abc", ""), 3u);
    EXPECT_EQ(levenshtein("same", "same"), 0u);
    EXPECT_EQ(levenshtein("café", "cafe"), 1u);
    EXPECT_EQ(levenshtein("ü", "üü"), 1u);
}

TEST(CharPrefix, AppendsCharactersNotBytes)
{
    std::string buffer = "x";
    char_prefix(buffer, "über", 2);
    EXPECT_EQ(buffer, "xüb");
    buffer.clear();
    char_prefix(buffer, "a", 2);
    EXPECT_EQ(buffer, "a");
}

TEST(FuzzyCandidate, LongTermsWithoutSpaces)
{
    EXPECT_TRUE(is_fuzzy_candidate("Kubernetes"));
    EXPECT_TRUE(is_fuzzy_candidate("abcde"));
    EXPECT_FALSE(is_fuzzy_candidate("abcd"));
    EXPECT_FALSE(is_fuzzy_candidate("New York"));
    EXPECT_TRUE(is_fuzzy_candidate("New\tYork")); // only U+0020 disqualifies
    EXPECT_FALSE(is_fuzzy_candidate("éééé")); // four characters, eight bytes
}

TEST(FuzzyCorrect, ReplacesNearMissesOnly)
{
    std::vector<std::string> const terms = { "Kubernetes", "Tessaryn", "Node.js", "New York", "Xcode" };
    struct Case {
        char const* text;
        char const* expected;
    };
    Case const cases[] = {
        { "deploy kubernetess now", "deploy Kubernetes now" },
        { "install nodejs", "install Node.js" },
        { "KUBERNETES stays", "KUBERNETES stays" }, // equal ignoring case: kept as written
        { "xcod", "Xcode" },
        { "xco", "xco" }, // fewer than 4 characters
        { "kobernetes", "kobernetes" }, // prefix differs
        { "kubernoodles", "kubernoodles" }, // distance too large
        { "newyork", "newyork" }, // terms with a space never take part
        { "it's kubernetess-ready", "it's Kubernetes-ready" }, // hyphen splits, apostrophe joins
        // A possessive or a number after a term is kept: the part before it is matched.
        { "kubernetess's", "Kubernetes's" },
        { "Kubernetes's pods", "Kubernetes's pods" },
        { "Tessaryn's menu", "Tessaryn's menu" },
        { "KUBERNETESS'S", "Kubernetes'S" },
        { "kubernetess' pods", "Kubernetes' pods" },
        { "Kubernetes2", "Kubernetes2" },
        { "kubernetess42", "Kubernetes42" },
        { "it's", "it's" }, // too short before the ending
        { "kuber's", "kuber's" }, // the part before the ending is no near miss
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(fuzzy_correct(c.text, terms), c.expected) << c.text;
}

TEST(FuzzyCorrect, FirstDecidingCandidateWins)
{
    // "tessarin" equals no term; "Tessarine" (longer, tried first) passes all tests.
    EXPECT_EQ(fuzzy_correct("tessarin", { "Tessarine", "Tessaryn" }), "Tessarine");
    // A word equal to an earlier candidate stops the search before a later one matches.
    EXPECT_EQ(fuzzy_correct("xcodes", { "Xcodes", "Xcode" }), "xcodes");
    // Digits only: empty Soundex on both sides still compares equal.
    EXPECT_EQ(fuzzy_correct("12345", { "123456" }), "123456");
    EXPECT_EQ(fuzzy_correct("12345", { "Kubernetes" }), "12345");
    EXPECT_EQ(fuzzy_correct("kubernetess", { "New York" }), "kubernetess");
    // A term that itself ends in digits still catches its near misses as whole words.
    EXPECT_EQ(fuzzy_correct("windows12", { "Windows11" }), "Windows11");
    EXPECT_EQ(fuzzy_correct("windows11", { "Windows11" }), "windows11");
}

TEST(ReplaceWholeWord, WholeWordsIgnoringAsciiCase)
{
    struct Case {
        char const* text;
        char const* pattern;
        char const* replacement;
        char const* expected;
    };
    Case const cases[] = {
        { "a macbook, MACBOOK and MacBooks", "MacBook", "MacBook", "a MacBook, MacBook and MacBooks" },
        { "new york is big", "New York", "New York", "New York is big" },
        { "macbook's", "macbook", "MacBook", "macbook's" }, // the apostrophe is a word character
        { "café-macbook", "macbook", "MacBook", "café-MacBook" },
        { "émacbook", "macbook", "MacBook", "éMacBook" }, // an accented letter separates words
        { "CAFÉ café", "café", "Café", "CAFÉ Café" }, // only ASCII letters fold
        { "aa aa", "aa", "aaa", "aaa aaa" }, // replacements are not scanned again
        { "k8s k8s2", "K8S", "k8s", "k8s k8s2" },
        { "text", "", "x", "text" },
        { "", "x", "y", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(replace_whole_word(c.text, c.pattern, c.replacement), c.expected) << c.text;
}

TEST(FuzzyCorrect, AgreesWithAScanOfEveryCandidate)
{
    // Few letters, so that prefixes and Soundex codes collide often; digits, apostrophes,
    // capitals, non-ASCII letters and an invalid byte, so that every rule takes part.
    std::vector<std::string> const pieces
        = { "a", "e", "k", "n", "t", "r", "s", "c", "K", "N", "1", "2", "'", "é", "\xff" };
    std::mt19937 random(26);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto made_up = [&](size_t shortest, size_t longest) {
        std::string word;
        for (size_t n = shortest + pick(longest - shortest + 1); n > 0; --n)
            word += pieces[pick(pieces.size())];
        return word;
    };
    std::vector<std::string> const separators = { " ", " ", "-", ", ", "é", " \xe2\x80\x99" };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> terms;
        for (size_t n = 1 + pick(40); n > 0; --n)
            terms.push_back(pick(10) == 0 ? made_up(2, 4) + " " + made_up(2, 4) : made_up(3, 9));
        std::string text;
        for (size_t n = 1 + pick(30); n > 0; --n) {
            // Near misses of a term: up to three characters changed, dropped or added.
            std::string word = terms[pick(terms.size())];
            for (size_t edits = pick(4); edits > 0 && !word.empty(); --edits) {
                size_t at = pick(word.size());
                switch (pick(3)) {
                case 0:
                    word[at] = pieces[pick(9)][0];
                    break;
                case 1:
                    word.erase(at, 1);
                    break;
                default:
                    word.insert(at, pieces[pick(9)]);
                    break;
                }
            }
            text += (pick(4) == 0 ? made_up(1, 8) : word) + separators[pick(separators.size())];
        }
        ASSERT_EQ(fuzzy_correct(text, terms), reference::fuzzy_correct(text, terms)) << "round " << round;
    }
}
