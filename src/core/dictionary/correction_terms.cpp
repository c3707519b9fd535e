#include "core/dictionary/correction_terms.hpp"

#include "base/unicode/unicode_text.hpp"

#include <algorithm>
#include <numeric>

namespace tessaryn {

void push_correction_term(
    std::vector<std::string>& terms, std::unordered_set<std::string>& seen_keys, std::string_view term)
{
    auto trimmed = unicode::trim(term);
    if (trimmed.empty())
        return;
    auto key = trimmed;
    for (auto& c : key)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (!seen_keys.insert(std::move(key)).second)
        return;
    terms.push_back(std::move(trimmed));
}

std::vector<std::string> correction_terms(std::vector<DictEntry> const& dictionary)
{
    std::vector<std::string> terms;
    std::unordered_set<std::string> seen_keys;
    seen_keys.reserve(dictionary.size() + 1);
    push_correction_term(terms, seen_keys, PRODUCT_NAME);
    for (auto const& entry : dictionary)
        push_correction_term(terms, seen_keys, entry.term);

    // Longest first by character count; equal lengths keep the order above. A counting
    // sort: one pass to count, one to place.
    std::vector<size_t> lengths(terms.size());
    size_t longest = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
        lengths[i] = unicode::count_chars(terms[i]);
        longest = std::max(longest, lengths[i]);
    }
    if (longest > terms.size() + 256) {
        // A few very long terms: counting would cost more than comparing.
        std::vector<size_t> order(terms.size());
        std::iota(order.begin(), order.end(), size_t { 0 });
        std::ranges::stable_sort(order, std::greater<> {}, [&](size_t i) { return lengths[i]; });
        std::vector<std::string> sorted;
        sorted.reserve(terms.size());
        for (size_t i : order)
            sorted.push_back(std::move(terms[i]));
        return sorted;
    }
    // Where the terms of each length begin in the result, longest first.
    std::vector<size_t> next(longest + 2, 0);
    for (size_t length : lengths)
        ++next[longest - length + 1];
    for (size_t slot = 1; slot < next.size(); ++slot)
        next[slot] += next[slot - 1];
    std::vector<std::string> sorted(terms.size());
    for (size_t i = 0; i < terms.size(); ++i)
        sorted[next[longest - lengths[i]]++] = std::move(terms[i]);
    return sorted;
}

}
