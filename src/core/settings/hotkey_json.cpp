#include "core/settings/hotkey_json.hpp"

#include "base/json/json_tree.hpp"
#include "core/settings/value_readers.hpp"

namespace tessaryn {

std::string_view name_of(BareModifierKey key)
{
    return BARE_MODIFIER_KEY_NAMES[static_cast<size_t>(key)];
}

std::string_view name_of(ComboModifier modifier)
{
    return COMBO_MODIFIER_NAMES[static_cast<size_t>(modifier)];
}

Result<HotkeyConfig> hotkey_from_json(nlohmann::json const& value)
{
    TRY_ASSIGN(tree, json::tree_from(value));
    return settings::read_hotkey(tree);
}

nlohmann::ordered_json hotkey_to_json(HotkeyConfig const& hotkey)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value)) {
        json["kind"] = "bare_modifier";
        json["key"] = name_of(bare->key);
        return json;
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    json["kind"] = "combo";
    json["modifiers"] = nlohmann::ordered_json::array();
    for (auto modifier : combo.modifiers)
        json["modifiers"].push_back(name_of(modifier));
    json["key"] = combo.key;
    return json;
}

}
