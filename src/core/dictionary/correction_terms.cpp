#include "core/dictionary/correction_terms.hpp"

#include "base/unicode/unicode_text.hpp"

#include <algorithm>

namespace tessaryn {

void push_correction_term(std::vector<std::string>& terms, std::vector<std::string>& seen_keys, std::string_view term)
{
    auto trimmed = unicode::trim(term);
    if (trimmed.empty())
        return;
    auto key = trimmed;
    for (auto& c : key)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (std::ranges::find(seen_keys, key) != seen_keys.end())
        return;
    seen_keys.push_back(std::move(key));
    terms.push_back(std::move(trimmed));
}

std::vector<std::string> correction_terms(std::vector<DictEntry> const& dictionary)
{
    std::vector<std::string> terms;
    std::vector<std::string> seen_keys;
    push_correction_term(terms, seen_keys, PRODUCT_NAME);
    for (auto const& entry : dictionary)
        push_correction_term(terms, seen_keys, entry.term);
    // Longest first by character count; equal lengths keep the order above.
    std::ranges::stable_sort(
        terms, std::greater<> {}, [](std::string const& term) { return unicode::count_chars(term); });
    return terms;
}

}
