#include "base/json/json_readers.hpp"

#include <fmt/format.h>

namespace tessaryn::json {

Error invalid_type(Node const& node, std::string_view expected)
{
    return Error(fmt::format("invalid type: {}, expected {}", describe_unexpected(node), expected));
}

Error invalid_length(size_t length, std::string_view expected)
{
    return Error(fmt::format("invalid length {}, expected {}", length, expected));
}

Error duplicate_field(std::string_view name)
{
    return Error(fmt::format("duplicate field `{}`", name));
}

Error missing_field(std::string_view name)
{
    return Error(fmt::format("missing field `{}`", name));
}

Result<std::string> read_string(Node const& node)
{
    if (node.type != Node::Type::String)
        return std::unexpected(invalid_type(node, "a string"));
    return node.text;
}

Result<bool> read_bool(Node const& node)
{
    if (node.type != Node::Type::Bool)
        return std::unexpected(invalid_type(node, "a boolean"));
    return node.boolean;
}

Result<int64_t> read_i64(Node const& node)
{
    if (node.type == Node::Type::Integer)
        return node.integer;
    if (node.type == Node::Type::Unsigned)
        return fail(fmt::format("invalid value: integer `{}`, expected i64", node.unsigned_integer));
    return std::unexpected(invalid_type(node, "i64"));
}

Result<std::vector<std::string>> read_string_list(Node const& node)
{
    return read_list<std::string>(node, read_string);
}

namespace {

    // "`a`", "`a` or `b`", "`a`, `b` or `c`".
    std::string expected_names(std::span<std::string_view const> names)
    {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i)
            text += fmt::format("{}`{}`", i == 0 ? "" : (i + 1 == names.size() ? " or " : ", "), names[i]);
        return text;
    }

    std::optional<size_t> index_of(std::string_view name, std::span<std::string_view const> names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return i;
        }
        return std::nullopt;
    }

    Result<size_t> variant_by_name(std::string_view name, std::span<std::string_view const> names)
    {
        if (auto index = index_of(name, names))
            return *index;
        return fail(fmt::format("unknown variant `{}`, expected one of {}", name, expected_names(names)));
    }

    Result<size_t> variant_by_index(Node const& node, size_t count)
    {
        bool in_range
            = node.type == Node::Type::Integer && node.integer >= 0 && static_cast<uint64_t>(node.integer) < count;
        if (in_range)
            return static_cast<size_t>(node.integer);
        return fail(
            fmt::format("invalid value: {}, expected variant index 0 <= i < {}", describe_unexpected(node), count));
    }

    bool is_unit_content(Node const& node)
    {
        return node.type == Node::Type::Null || (node.type == Node::Type::Object && node.members.empty());
    }

}

Result<size_t> read_variant(Node const& node, std::span<std::string_view const> names)
{
    switch (node.type) {
    case Node::Type::String:
        return variant_by_name(node.text, names);
    case Node::Type::Integer:
    case Node::Type::Unsigned:
        return variant_by_index(node, names.size());
    case Node::Type::Object: {
        if (node.members.size() != 1)
            return fail("invalid value: map, expected map with a single key");
        TRY_ASSIGN(index, variant_by_name(node.members.front().name, names));
        if (!is_unit_content(node.members.front()))
            return std::unexpected(invalid_type(node.members.front(), "unit variant"));
        return index;
    }
    default:
        return std::unexpected(invalid_type(node, "variant identifier"));
    }
}

Result<size_t> read_tag(Node const& node, std::span<std::string_view const> names)
{
    if (node.type != Node::Type::String)
        return std::unexpected(invalid_type(node, "variant identifier"));
    if (auto index = index_of(node.text, names))
        return *index;
    return fail(fmt::format("unknown variant `{}`, expected {}", node.text, expected_names(names)));
}

}
