#include "core/dictionary/dictionary.hpp"

#include <algorithm>

namespace tessaryn {

namespace {

    char ascii_lower(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

}

nlohmann::ordered_json DictionaryView::to_json() const
{
    return { { "terms", terms }, { "fuzzy_enabled", fuzzy_enabled } };
}

DictionaryView dictionary_view_of(Config const& config)
{
    DictionaryView view;
    for (auto const& entry : config.custom_dictionary)
        view.terms.push_back(entry.term);
    view.fuzzy_enabled = !config.dictionary_fuzzy_disabled;
    return view;
}

bool same_term(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<std::vector<DictEntry>> with_term_added(std::vector<DictEntry> entries, std::string_view term)
{
    if (std::ranges::any_of(entries, [&](DictEntry const& entry) { return same_term(entry.term, term); }))
        return std::nullopt;
    entries.push_back({ std::string(term), {} });
    return entries;
}

std::vector<DictEntry> without_term(std::vector<DictEntry> entries, std::string_view term)
{
    std::erase_if(entries, [&](DictEntry const& entry) { return same_term(entry.term, term); });
    return entries;
}

}
