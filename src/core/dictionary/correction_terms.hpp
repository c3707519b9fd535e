#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {

// The product name as every correction writes it.
inline constexpr std::string_view PRODUCT_NAME = "Tessaryn";

// One step of correction_terms: trims the term and appends it unless it is empty or
// already known ignoring ASCII case (`seen_keys` holds the ASCII-lower-cased forms).
void push_correction_term(std::vector<std::string>& terms, std::vector<std::string>& seen_keys, std::string_view term);

}
