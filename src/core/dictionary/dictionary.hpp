#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "platform/credential_store.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's custom dictionary as the pages see and change it.
namespace tessaryn {

// What "get_custom_dictionary", "add_dictionary_term" and "remove_dictionary_term"
// answer: every stored term as stored (variants are never shown) and the fuzzy switch.
struct DictionaryView {
    std::vector<std::string> terms;
    bool fuzzy_enabled { true };

    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(DictionaryView const&) const = default;
};

[[nodiscard]] DictionaryView dictionary_view_of(Config const& config);
// Reads the stored settings; never fails.
[[nodiscard]] DictionaryView dictionary_view();

// One settings update that replaces the stored list.
[[nodiscard]] Result<void> write_custom_dictionary(platform::CredentialStore& secrets, std::vector<DictEntry> entries);

// Two terms are the same when their bytes match after A–Z are lower-cased: "Café" and
// "CAFÉ" differ.
[[nodiscard]] bool same_term(std::string_view a, std::string_view b);

// The list with a new entry for `term` (already trimmed) at the end, or none when a
// stored entry is the same term.
[[nodiscard]] std::optional<std::vector<DictEntry>> with_term_added(
    std::vector<DictEntry> entries, std::string_view term);

// The list without every entry that is the same term (their variants go with them).
[[nodiscard]] std::vector<DictEntry> without_term(std::vector<DictEntry> entries, std::string_view term);

}
