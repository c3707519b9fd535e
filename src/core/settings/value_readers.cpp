#include "core/settings/value_readers.hpp"

#include "base/json/json_readers.hpp"
#include "core/settings/hotkey_json.hpp"

#include <optional>

namespace tessaryn::settings {

using json::Node;

Result<BareModifierKey> read_bare_modifier_key(Node const& node)
{
    TRY_ASSIGN(index, json::read_variant(node, BARE_MODIFIER_KEY_NAMES));
    return static_cast<BareModifierKey>(index);
}

Result<ComboModifier> read_combo_modifier(Node const& node)
{
    TRY_ASSIGN(index, json::read_variant(node, COMBO_MODIFIER_NAMES));
    return static_cast<ComboModifier>(index);
}

namespace {

    constexpr std::string_view HOTKEY_KINDS[] = { "bare_modifier", "combo" };

    enum class HotkeyKind {
        BareModifier,
        Combo,
    };

    Result<HotkeyKind> read_hotkey_kind(Node const& node)
    {
        TRY_ASSIGN(index, json::read_tag(node, HOTKEY_KINDS));
        return static_cast<HotkeyKind>(index);
    }

    Result<std::vector<ComboModifier>> read_combo_modifiers(Node const& node)
    {
        return json::read_list<ComboModifier>(node, read_combo_modifier);
    }

    Result<HotkeyConfig> read_hotkey_fields(HotkeyKind kind, Node const& object)
    {
        if (kind == HotkeyKind::BareModifier) {
            TRY_ASSIGN(key, json::read_member_once<BareModifierKey>(object, "key", read_bare_modifier_key));
            if (!key)
                return std::unexpected(json::missing_field("key"));
            return HotkeyConfig { HotkeyConfig::BareModifier { *key } };
        }
        TRY_ASSIGN(
            modifiers, json::read_member_once<std::vector<ComboModifier>>(object, "modifiers", read_combo_modifiers));
        TRY_ASSIGN(key, json::read_member_once<std::string>(object, "key", json::read_string));
        if (!modifiers)
            return std::unexpected(json::missing_field("modifiers"));
        if (!key)
            return std::unexpected(json::missing_field("key"));
        return HotkeyConfig { HotkeyConfig::Combo { std::move(*modifiers), std::move(*key) } };
    }

    Result<HotkeyConfig> read_hotkey_object(Node const& object)
    {
        TRY_ASSIGN(kind, json::read_member_once<HotkeyKind>(object, "kind", read_hotkey_kind));
        if (!kind)
            return std::unexpected(json::missing_field("kind"));
        return read_hotkey_fields(*kind, object);
    }

    Result<HotkeyConfig> read_hotkey_array(Node const& array)
    {
        auto const& elements = array.elements;
        if (elements.empty())
            return std::unexpected(json::invalid_length(0, "a hotkey kind"));
        TRY_ASSIGN(kind, read_hotkey_kind(elements.front()));
        size_t fields = elements.size() - 1;
        if (kind == HotkeyKind::BareModifier) {
            if (fields != 1)
                return std::unexpected(
                    json::invalid_length(fields, "struct variant HotkeyConfig::BareModifier with 1 element"));
            TRY_ASSIGN(key, read_bare_modifier_key(elements[1]));
            return HotkeyConfig { HotkeyConfig::BareModifier { key } };
        }
        if (fields != 2)
            return std::unexpected(json::invalid_length(fields, "struct variant HotkeyConfig::Combo with 2 elements"));
        TRY_ASSIGN(modifiers, read_combo_modifiers(elements[1]));
        TRY_ASSIGN(key, json::read_string(elements[2]));
        return HotkeyConfig { HotkeyConfig::Combo { std::move(modifiers), std::move(key) } };
    }

}

Result<HotkeyConfig> read_hotkey(Node const& node)
{
    if (node.type == Node::Type::Object)
        return read_hotkey_object(node);
    if (node.type == Node::Type::Array)
        return read_hotkey_array(node);
    return std::unexpected(json::invalid_type(node, "internally tagged enum HotkeyConfig"));
}

Result<DictEntry> read_dict_entry(Node const& node)
{
    if (node.type == Node::Type::Object) {
        TRY_ASSIGN(term, json::read_member_once<std::string>(node, "term", json::read_string));
        TRY_ASSIGN(
            variants, json::read_member_once<std::vector<std::string>>(node, "variants", json::read_string_list));
        if (!term)
            return std::unexpected(json::missing_field("term"));
        return DictEntry { std::move(*term), variants.value_or(std::vector<std::string> {}) };
    }
    if (node.type == Node::Type::Array) {
        auto const& elements = node.elements;
        if (elements.empty() || elements.size() > 2)
            return std::unexpected(json::invalid_length(elements.size(), "struct DictEntry with 1 or 2 elements"));
        TRY_ASSIGN(term, json::read_string(elements[0]));
        DictEntry entry { std::move(term), {} };
        if (elements.size() == 2) {
            TRY_ASSIGN(variants, json::read_string_list(elements[1]));
            entry.variants = std::move(variants);
        }
        return entry;
    }
    return std::unexpected(json::invalid_type(node, "struct DictEntry"));
}

Result<std::vector<DictEntry>> read_dictionary(Node const& node)
{
    return json::read_list<DictEntry>(node, read_dict_entry);
}

}
