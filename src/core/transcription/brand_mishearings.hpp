#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessaryn {

// Ways speech recognition writes the product name, lower-cased; compared for exact
// equality only.
extern std::array<std::string_view, 44> const BRAND_MISHEARINGS;

// One step of the product-name pass: writes the buffered word to `output`, as
// "Tessaryn" when it is a known mis-hearing, and empties the buffer.
void flush_brand_word(std::u32string& word, std::u32string& output);

// The whole product-name pass; letters are characters with the Alphabetic property.
[[nodiscard]] std::string normalize_brand(std::string_view text);

}
