#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The fuzzy matcher: a word that is a near miss of a correction term (same first two
// characters, same Soundex code, edit distance of at most 3) becomes that term.
namespace tessaryn {

// A term takes part when it has more than 4 characters and no U+0020 space.
[[nodiscard]] bool is_fuzzy_candidate(std::string_view term);

// American Soundex over the ASCII letters of the word ("Tymczak" gives "T522"); the
// empty string when the word has no ASCII letter.
[[nodiscard]] std::string soundex(std::string_view word);
// The same code from the word's characters.
[[nodiscard]] std::string soundex(std::u32string_view word);

// Appends the first `n` characters of `text` to `buffer` (all of them when it is shorter).
void char_prefix(std::string& buffer, std::string_view text, size_t n);

// Edit distance over characters, insertion, deletion and substitution costing 1.
[[nodiscard]] size_t levenshtein(std::string_view a, std::string_view b);
[[nodiscard]] size_t levenshtein(std::u32string_view a, std::u32string_view b);

// Replaces near misses of the candidate terms, tried in list order (longest first as
// correction_terms gives them). Each word is compared only with the candidates that share
// its first two characters, its Soundex code and a length within 2, so the cost grows
// with the words plus the terms, not with their product.
[[nodiscard]] std::string fuzzy_correct(std::string_view text, std::vector<std::string> const& terms);

}
