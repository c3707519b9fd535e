#include "core/dictionary/fuzzy.hpp"
#include "core/dictionary/word_match.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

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
