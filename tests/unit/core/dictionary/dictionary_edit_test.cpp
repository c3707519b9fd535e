#include "core/dictionary/dictionary.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

namespace {

std::vector<std::string> terms_of(std::vector<DictEntry> const& entries)
{
    std::vector<std::string> terms;
    for (auto const& entry : entries)
        terms.push_back(entry.term);
    return terms;
}

}

TEST(DictionaryEdit, SameTermFoldsAsciiOnly)
{
    EXPECT_TRUE(same_term("Kubernetes", "kUBERNETES"));
    EXPECT_FALSE(same_term("café", "CAFÉ"));
    EXPECT_TRUE(same_term("CAFé", "café"));
    EXPECT_FALSE(same_term("Kubernetes ", "Kubernetes"));
}

TEST(DictionaryEdit, AddingKeepsExistingEntriesAndRefusesDuplicates)
{
    std::vector<DictEntry> const stored = { { "Kubernetes", { "cube a net ease" } }, { "CAFÉ", {} } };
    EXPECT_EQ(with_term_added(stored, "kubernetes"), std::nullopt);
    auto added = with_term_added(stored, "café");
    ASSERT_TRUE(added);
    EXPECT_EQ(
        *added, (std::vector<DictEntry> { { "Kubernetes", { "cube a net ease" } }, { "CAFÉ", {} }, { "café", {} } }));
    // A stored term is compared as stored: one with a stray space is a different term.
    EXPECT_TRUE(with_term_added({ { " Xcode", {} } }, "Xcode"));
}

TEST(DictionaryEdit, RemovingDropsEverySameTermOnly)
{
    std::vector<DictEntry> const stored
        = { { "Kubernetes", { "v" } }, { "Xcode", { "x code" } }, { "KUBERNETES", {} }, { " Kubernetes", {} } };
    EXPECT_EQ(without_term(stored, "kubernetes"),
        (std::vector<DictEntry> { { "Xcode", { "x code" } }, { " Kubernetes", {} } }));
    EXPECT_EQ(terms_of(without_term(stored, " xcode")), terms_of(stored));
}

TEST(DictionaryEdit, ViewShowsTermsAsStoredAndTheNegatedSwitch)
{
    Config config;
    config.custom_dictionary = { { " Kubernetes ", { "hidden" } }, { "Kubernetes", {} } };
    config.dictionary_fuzzy_disabled = true;
    auto view = dictionary_view_of(config);
    EXPECT_EQ(view, (DictionaryView { { " Kubernetes ", "Kubernetes" }, false }));
    EXPECT_EQ(view.to_json(),
        nlohmann::ordered_json::parse(R"({"terms":[" Kubernetes ","Kubernetes"],"fuzzy_enabled":false})"));
}
