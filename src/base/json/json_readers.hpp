#pragma once

// Typed readers over a json::Node. Errors read like a strict JSON reader's mismatch texts:
// "invalid type: integer `5`, expected a string", "missing field `key`".
//
//     TRY_ASSIGN(tree, json::parse_tree(text));
//     TRY_ASSIGN(name, json::read_member_once<std::string>(tree, "name", json::read_string));

#include "base/error/error.hpp"
#include "base/json/json_tree.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::json {

[[nodiscard]] Error invalid_type(Node const& node, std::string_view expected);
[[nodiscard]] Error invalid_length(size_t length, std::string_view expected);
[[nodiscard]] Error duplicate_field(std::string_view name);
[[nodiscard]] Error missing_field(std::string_view name);

[[nodiscard]] Result<std::string> read_string(Node const& node);
[[nodiscard]] Result<bool> read_bool(Node const& node);
[[nodiscard]] Result<int64_t> read_i64(Node const& node);
[[nodiscard]] Result<std::vector<std::string>> read_string_list(Node const& node);

// A unit-only enumeration: one of `names`, its index, or {"<name>": null | {}}.
[[nodiscard]] Result<size_t> read_variant(Node const& node, std::span<std::string_view const> names);

// A string that is one of `names` (a tag such as "kind"), as its index.
[[nodiscard]] Result<size_t> read_tag(Node const& node, std::span<std::string_view const> names);

// An array whose every element `read_element` reads.
template<typename T, typename Reader> Result<std::vector<T>> read_list(Node const& node, Reader read_element)
{
    if (node.type != Node::Type::Array)
        return std::unexpected(invalid_type(node, "a sequence"));
    std::vector<T> list;
    list.reserve(node.elements.size());
    for (auto const& element : node.elements) {
        TRY_ASSIGN(value, read_element(element));
        list.push_back(std::move(value));
    }
    return list;
}

// The member `name` of an object, read by `read`; none when absent, an error when repeated.
template<typename T, typename Reader>
Result<std::optional<T>> read_member_once(Node const& object, std::string_view name, Reader read)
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

}
