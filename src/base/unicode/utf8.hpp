#pragma once

#include <string>
#include <string_view>

namespace tessaryn {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool is_well_formed_utf8(std::string_view text);

// The text with every maximal ill-formed subsequence replaced by one U+FFFD (the
// substitution Unicode recommends and ICU performs):
//
//     replace_ill_formed_utf8("a\xE2\x82z") == "a\uFFFDz"
[[nodiscard]] std::string replace_ill_formed_utf8(std::string_view text);

}
