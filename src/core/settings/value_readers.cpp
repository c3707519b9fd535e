#include "core/settings/value_readers.hpp"

#include "core/settings/hotkey_json.hpp"

#include <fmt/format.h>

#include <optional>
#include <span>

namespace tessaryn::settings {

Error invalid_type(JsonNode const& node, std::string_view expected)
{
    return Error(fmt::format("invalid type: {}, expected {}", describe_unexpected(node), expected));
}

Error duplicate_field(std::string_view name)
{
    return Error(fmt::format("duplicate field `{}`", name));
}

Error missing_field(std::string_view name)
{
    return Error(fmt::format("missing field `{}`", name));
}

Result<std::string> read_string(JsonNode const& node)
{
    if (node.type != JsonNode::Type::String)
        return std::unexpected(invalid_type(node, "a string"));
    return node.text;
}

Result<bool> read_bool(JsonNode const& node)
{
    if (node.type != JsonNode::Type::Bool)
        return std::unexpected(invalid_type(node, "a boolean"));
    return node.boolean;
}

Result<int64_t> read_i64(JsonNode const& node)
{
    if (node.type == JsonNode::Type::Integer)
        return node.integer;
    if (node.type == JsonNode::Type::Unsigned)
        return fail(fmt::format("invalid value: integer `{}`, expected i64", node.unsigned_integer));
    return std::unexpected(invalid_type(node, "i64"));
}

template<typename T, typename Reader> static Result<std::vector<T>> read_list(JsonNode const& node, Reader read_element)
{
    if (node.type != JsonNode::Type::Array)
        return std::unexpected(invalid_type(node, "a sequence"));
    std::vector<T> list;
    list.reserve(node.elements.size());
    for (auto const& element : node.elements) {
        TRY_ASSIGN(value, read_element(element));
        list.push_back(std::move(value));
    }
    return list;
}

Result<std::vector<std::string>> read_string_list(JsonNode const& node)
{
    return read_list<std::string>(node, read_string);
}

namespace {

    std::string expected_names(std::span<std::string_view const> names)
    {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i)
            text += fmt::format("{}`{}`", i == 0 ? "" : (i + 1 == names.size() ? " or " : ", "), names[i]);
        return text;
    }

    Result<size_t> variant_by_name(std::string_view name, std::span<std::string_view const> names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return i;
        }
        return fail(fmt::format("unknown variant `{}`, expected one of {}", name, expected_names(names)));
    }

    Result<size_t> variant_by_index(JsonNode const& node, size_t count)
    {
        bool in_range
            = node.type == JsonNode::Type::Integer && node.integer >= 0 && static_cast<uint64_t>(node.integer) < count;
        if (in_range)
            return static_cast<size_t>(node.integer);
        return fail(
            fmt::format("invalid value: {}, expected variant index 0 <= i < {}", describe_unexpected(node), count));
    }

    bool is_unit_content(JsonNode const& node)
    {
        return node.type == JsonNode::Type::Null || (node.type == JsonNode::Type::Object && node.members.empty());
    }

    // A unit-only enumeration: its name, its index, or {"<name>": null | {}}.
    Result<size_t> read_variant(JsonNode const& node, std::span<std::string_view const> names)
    {
        switch (node.type) {
        case JsonNode::Type::String:
            return variant_by_name(node.text, names);
        case JsonNode::Type::Integer:
        case JsonNode::Type::Unsigned:
            return variant_by_index(node, names.size());
        case JsonNode::Type::Object: {
            if (node.members.size() != 1)
                return fail("invalid value: map, expected map with a single key");
            auto index = variant_by_name(node.members.front().name, names);
            if (!index)
                return index;
            if (!is_unit_content(node.members.front()))
                return std::unexpected(invalid_type(node.members.front(), "unit variant"));
            return index;
        }
        default:
            return std::unexpected(invalid_type(node, "variant identifier"));
        }
    }

}

Result<BareModifierKey> read_bare_modifier_key(JsonNode const& node)
{
    TRY_ASSIGN(index, read_variant(node, BARE_MODIFIER_KEY_NAMES));
    return static_cast<BareModifierKey>(index);
}

Result<ComboModifier> read_combo_modifier(JsonNode const& node)
{
    TRY_ASSIGN(index, read_variant(node, COMBO_MODIFIER_NAMES));
    return static_cast<ComboModifier>(index);
}

namespace {

    constexpr std::string_view HOTKEY_KINDS[] = { "bare_modifier", "combo" };

    enum class HotkeyKind {
        BareModifier,
        Combo,
    };

    Result<HotkeyKind> read_hotkey_kind(JsonNode const& node)
    {
        if (node.type != JsonNode::Type::String)
            return std::unexpected(invalid_type(node, "variant identifier"));
        for (size_t i = 0; i < std::size(HOTKEY_KINDS); ++i) {
            if (HOTKEY_KINDS[i] == node.text)
                return static_cast<HotkeyKind>(i);
        }
        return fail(fmt::format("unknown variant `{}`, expected {}", node.text, expected_names(HOTKEY_KINDS)));
    }

    // Reads the members named `name` of an object: at most one may occur.
    template<typename T, typename Reader>
    Result<std::optional<T>> read_member_once(JsonNode const& object, std::string_view name, Reader read)
    {
        std::optional<T> value;
        for (auto const& member : object.members) {
            if (member.name != name)
                continue;
            if (value)
                return std::unexpected(duplicate_field(name));
            TRY_ASSIGN(read_value, read(member));
            value = std::move(read_value);
        }
        return value;
    }

    Result<HotkeyConfig> read_hotkey_fields(HotkeyKind kind, JsonNode const& object)
    {
        if (kind == HotkeyKind::BareModifier) {
            TRY_ASSIGN(key, read_member_once<BareModifierKey>(object, "key", read_bare_modifier_key));
            if (!key)
                return std::unexpected(missing_field("key"));
            return HotkeyConfig { HotkeyConfig::BareModifier { *key } };
        }
        auto modifiers = read_member_once<std::vector<ComboModifier>>(object, "modifiers",
            [](JsonNode const& node) { return read_list<ComboModifier>(node, read_combo_modifier); });
        if (!modifiers)
            return std::unexpected(modifiers.error());
        TRY_ASSIGN(key, read_member_once<std::string>(object, "key", read_string));
        if (!*modifiers)
            return std::unexpected(missing_field("modifiers"));
        if (!key)
            return std::unexpected(missing_field("key"));
        return HotkeyConfig { HotkeyConfig::Combo { std::move(**modifiers), std::move(*key) } };
    }

    Result<HotkeyConfig> read_hotkey_object(JsonNode const& object)
    {
        TRY_ASSIGN(kind, read_member_once<HotkeyKind>(object, "kind", read_hotkey_kind));
        if (!kind)
            return std::unexpected(missing_field("kind"));
        return read_hotkey_fields(*kind, object);
    }

    Error invalid_length(size_t length, std::string_view expected)
    {
        return Error(fmt::format("invalid length {}, expected {}", length, expected));
    }

    Result<HotkeyConfig> read_hotkey_array(JsonNode const& array)
    {
        auto const& elements = array.elements;
        if (elements.empty())
            return std::unexpected(invalid_length(0, "a hotkey kind"));
        TRY_ASSIGN(kind, read_hotkey_kind(elements.front()));
        size_t fields = elements.size() - 1;
        if (kind == HotkeyKind::BareModifier) {
            if (fields != 1)
                return std::unexpected(
                    invalid_length(fields, "struct variant HotkeyConfig::BareModifier with 1 element"));
            TRY_ASSIGN(key, read_bare_modifier_key(elements[1]));
            return HotkeyConfig { HotkeyConfig::BareModifier { key } };
        }
        if (fields != 2)
            return std::unexpected(invalid_length(fields, "struct variant HotkeyConfig::Combo with 2 elements"));
        TRY_ASSIGN(modifiers, read_list<ComboModifier>(elements[1], read_combo_modifier));
        TRY_ASSIGN(key, read_string(elements[2]));
        return HotkeyConfig { HotkeyConfig::Combo { std::move(modifiers), std::move(key) } };
    }

}

Result<HotkeyConfig> read_hotkey(JsonNode const& node)
{
    if (node.type == JsonNode::Type::Object)
        return read_hotkey_object(node);
    if (node.type == JsonNode::Type::Array)
        return read_hotkey_array(node);
    return std::unexpected(invalid_type(node, "internally tagged enum HotkeyConfig"));
}

Result<DictEntry> read_dict_entry(JsonNode const& node)
{
    if (node.type == JsonNode::Type::Object) {
        TRY_ASSIGN(term, read_member_once<std::string>(node, "term", read_string));
        TRY_ASSIGN(variants, read_member_once<std::vector<std::string>>(node, "variants", read_string_list));
        if (!term)
            return std::unexpected(missing_field("term"));
        return DictEntry { std::move(*term), variants.value_or(std::vector<std::string> {}) };
    }
    if (node.type == JsonNode::Type::Array) {
        auto const& elements = node.elements;
        if (elements.empty() || elements.size() > 2)
            return std::unexpected(invalid_length(elements.size(), "struct DictEntry with 1 or 2 elements"));
        TRY_ASSIGN(term, read_string(elements[0]));
        DictEntry entry { std::move(term), {} };
        if (elements.size() == 2) {
            TRY_ASSIGN(variants, read_string_list(elements[1]));
            entry.variants = std::move(variants);
        }
        return entry;
    }
    return std::unexpected(invalid_type(node, "struct DictEntry"));
}

Result<std::vector<DictEntry>> read_dictionary(JsonNode const& node)
{
    return read_list<DictEntry>(node, read_dict_entry);
}

}
