#pragma once

// Typed readers over a JsonNode, shared by the settings file reader and the page
// arguments that carry a HotkeyConfig. Errors read like the JSON reader's own mismatch
// texts: "invalid type: integer `5`, expected a string".

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "core/settings/json_tree.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::settings {

[[nodiscard]] Error invalid_type(JsonNode const& node, std::string_view expected);
[[nodiscard]] Error duplicate_field(std::string_view name);
[[nodiscard]] Error missing_field(std::string_view name);

[[nodiscard]] Result<std::string> read_string(JsonNode const& node);
[[nodiscard]] Result<bool> read_bool(JsonNode const& node);
[[nodiscard]] Result<int64_t> read_i64(JsonNode const& node);
[[nodiscard]] Result<std::vector<std::string>> read_string_list(JsonNode const& node);

[[nodiscard]] Result<BareModifierKey> read_bare_modifier_key(JsonNode const& node);
[[nodiscard]] Result<ComboModifier> read_combo_modifier(JsonNode const& node);
[[nodiscard]] Result<HotkeyConfig> read_hotkey(JsonNode const& node);
[[nodiscard]] Result<DictEntry> read_dict_entry(JsonNode const& node);
[[nodiscard]] Result<std::vector<DictEntry>> read_dictionary(JsonNode const& node);

}
