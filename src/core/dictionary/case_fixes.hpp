#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {

// The case-fix pass: the result of replace_whole_word(text, term, term) for each term in
// turn, found in one scan of the text whatever the number of terms. A fix changes only
// the case of ASCII letters, so every term matches where it would have matched in the
// original text, and where the matches of several terms overlap the last term wins.
[[nodiscard]] std::string restore_term_case(std::string_view text, std::vector<std::string> const& terms);

}
