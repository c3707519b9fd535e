#pragma once

// The settings' own value readers over a json::Node, shared by the settings file reader and
// the page arguments that carry a HotkeyConfig. Errors read like the generic readers' texts.

#include "base/error/error.hpp"
#include "base/json/json_tree.hpp"
#include "core/settings/config.hpp"

#include <vector>

namespace tessaryn::settings {

[[nodiscard]] Result<BareModifierKey> read_bare_modifier_key(json::Node const& node);
[[nodiscard]] Result<ComboModifier> read_combo_modifier(json::Node const& node);
[[nodiscard]] Result<HotkeyConfig> read_hotkey(json::Node const& node);
[[nodiscard]] Result<DictEntry> read_dict_entry(json::Node const& node);
[[nodiscard]] Result<std::vector<DictEntry>> read_dictionary(json::Node const& node);

}
