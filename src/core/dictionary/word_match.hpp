#pragma once

#include <string>
#include <string_view>

namespace tessaryn {

// A word character of the dictionary passes: A–Z, a–z, 0–9 and the ASCII apostrophe.
// Accented letters, U+2019 and hyphens separate words.
[[nodiscard]] constexpr bool is_word_char(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'\'';
}

// Replaces every whole-word occurrence of `pattern`, ignoring ASCII case, by
// `replacement`; scanning resumes after each replacement.
//
//     replace_whole_word("a macbook, MACBOOKS", "MacBook", "MacBook") == "a MacBook, MACBOOKS"
[[nodiscard]] std::string replace_whole_word(
    std::string_view text, std::string_view pattern, std::string_view replacement);

}
