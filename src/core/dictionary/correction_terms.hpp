#pragma once

#include "core/settings/config.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessaryn {

// The product name as every correction writes it.
inline constexpr std::string_view PRODUCT_NAME = "Tessaryn";

// The product name and the dictionary's terms, de-duplicated, longest first.
[[nodiscard]] std::vector<std::string> correction_terms(std::vector<DictEntry> const& dictionary);

// One step of correction_terms: trims the term and appends it unless it is empty or
// already known ignoring ASCII case (`seen_keys` holds the ASCII-lower-cased forms).
void push_correction_term(
    std::vector<std::string>& terms, std::unordered_set<std::string>& seen_keys, std::string_view term);

}
