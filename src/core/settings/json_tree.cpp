#include "core/settings/json_tree.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace tessaryn::settings {

namespace {

    // Builds a JsonNode tree from nlohmann's SAX events. The parser itself is iterative; the
    // depth limit keeps the tree (and the recursive readers over it) shallow.
    class TreeBuilder {
    public:
        using json = nlohmann::json;

        bool null() { return add(JsonNode {}); }

        bool boolean(bool value)
        {
            JsonNode node { .type = JsonNode::Type::Bool };
            node.boolean = value;
            return add(std::move(node));
        }

        bool number_integer(json::number_integer_t value)
        {
            JsonNode node { .type = JsonNode::Type::Integer };
            node.integer = value;
            return add(std::move(node));
        }

        bool number_unsigned(json::number_unsigned_t value)
        {
            JsonNode node;
            if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                node.type = JsonNode::Type::Integer;
                node.integer = static_cast<int64_t>(value);
            } else {
                node.type = JsonNode::Type::Unsigned;
                node.unsigned_integer = value;
            }
            return add(std::move(node));
        }

        bool number_float(json::number_float_t, json::string_t const& written)
        {
            JsonNode node { .type = JsonNode::Type::Float };
            node.text = written;
            return add(std::move(node));
        }

        bool string(json::string_t& value)
        {
            JsonNode node { .type = JsonNode::Type::String };
            node.text = std::move(value);
            return add(std::move(node));
        }

        bool binary(json::binary_t&) { return add(JsonNode {}); }

        bool start_object(std::size_t) { return open(JsonNode::Type::Object); }
        bool start_array(std::size_t) { return open(JsonNode::Type::Array); }

        bool key(json::string_t& name)
        {
            JsonNode member;
            member.name = std::move(name);
            m_stack.back().members.push_back(std::move(member));
            return true;
        }

        bool end_object() { return close(); }
        bool end_array() { return close(); }

        bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& error)
        {
            m_error = error.what();
            return false;
        }

        [[nodiscard]] Result<JsonNode> finish(bool parsed)
        {
            if (!parsed || !m_root)
                return fail(m_error.empty() ? std::string("EOF while parsing a value") : m_error);
            return std::move(*m_root);
        }

    private:
        bool open(JsonNode::Type type)
        {
            if (m_stack.size() >= bounded::JSON_MAX_DEPTH) {
                m_error = "recursion limit exceeded";
                return false;
            }
            m_stack.push_back(JsonNode { .type = type });
            return true;
        }

        bool close()
        {
            JsonNode done = std::move(m_stack.back());
            m_stack.pop_back();
            return add(std::move(done));
        }

        bool add(JsonNode node)
        {
            if (m_stack.empty()) {
                m_root = std::move(node);
                return true;
            }
            auto& parent = m_stack.back();
            if (parent.type == JsonNode::Type::Array)
                parent.elements.push_back(std::move(node));
            else {
                node.name = std::move(parent.members.back().name);
                parent.members.back() = std::move(node);
            }
            return true;
        }

        std::vector<JsonNode> m_stack;
        std::optional<JsonNode> m_root;
        std::string m_error;
    };

    bool starts_with_byte_order_mark(std::string_view text)
    {
        return text.starts_with("\xEF\xBB\xBF");
    }

}

Result<JsonNode> parse_json_tree(std::string_view text)
{
    // nlohmann's lexer skips a leading byte-order mark; the settings format does not.
    if (starts_with_byte_order_mark(text))
        return fail("expected value at line 1 column 1");
    TreeBuilder builder;
    bool parsed
        = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    auto tree = builder.finish(parsed);
    // nlohmann's lexer takes a NUL byte for the end of the text, so a value it accepted may
    // be followed by one and anything after it; only white space may follow the record.
    if (auto nul = text.find('\0'); tree && nul != std::string_view::npos)
        return fail(fmt::format("trailing characters at offset {}", nul));
    return tree;
}

namespace {

    constexpr char const* TOO_DEEP = "recursion limit exceeded";

    Result<JsonNode> tree_at_depth(nlohmann::json const& value, size_t depth)
    {
        JsonNode node = json_scalar_from(value);
        if (bounded::is_too_deep(value))
            return fail(TOO_DEEP);
        if (!value.is_structured())
            return node;
        if (depth >= bounded::JSON_MAX_DEPTH)
            return fail(TOO_DEEP);
        if (value.is_array()) {
            node.elements.reserve(value.size());
            for (auto const& element : value) {
                auto child = tree_at_depth(element, depth + 1);
                if (!child)
                    return child;
                node.elements.push_back(std::move(*child));
            }
            return node;
        }
        node.members.reserve(value.size());
        for (auto const& [name, member] : value.items()) {
            auto child = tree_at_depth(member, depth + 1);
            if (!child)
                return child;
            child->name = name;
            node.members.push_back(std::move(*child));
        }
        return node;
    }

}

Result<JsonNode> json_tree_from(nlohmann::json const& value)
{
    return tree_at_depth(value, 0);
}

JsonNode json_scalar_from(nlohmann::json const& value)
{
    using Kind = nlohmann::json::value_t;
    JsonNode node;
    switch (value.type()) {
    case Kind::boolean:
        node.type = JsonNode::Type::Bool;
        node.boolean = value.get<bool>();
        break;
    case Kind::number_integer:
        node.type = JsonNode::Type::Integer;
        node.integer = value.get<int64_t>();
        break;
    case Kind::number_unsigned: {
        auto number = value.get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            node.type = JsonNode::Type::Integer;
            node.integer = static_cast<int64_t>(number);
        } else {
            node.type = JsonNode::Type::Unsigned;
            node.unsigned_integer = number;
        }
        break;
    }
    case Kind::number_float:
        node.type = JsonNode::Type::Float;
        node.text = value.dump();
        break;
    case Kind::string:
        node.type = JsonNode::Type::String;
        node.text = value.get<std::string>();
        break;
    case Kind::array:
    case Kind::binary: // parse_json_capped's stand-in for a container nested too deeply
        node.type = JsonNode::Type::Array;
        break;
    case Kind::object:
        node.type = JsonNode::Type::Object;
        break;
    default:
        break;
    }
    return node;
}

std::string describe_unexpected(JsonNode const& node)
{
    switch (node.type) {
    case JsonNode::Type::Null:
        return "null";
    case JsonNode::Type::Bool:
        return fmt::format("boolean `{}`", node.boolean);
    case JsonNode::Type::Integer:
        return fmt::format("integer `{}`", node.integer);
    case JsonNode::Type::Unsigned:
        return fmt::format("integer `{}`", node.unsigned_integer);
    case JsonNode::Type::Float:
        return fmt::format("floating point `{}`", node.text);
    case JsonNode::Type::String:
        return fmt::format(
            "string {}", nlohmann::json(node.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    case JsonNode::Type::Array:
        return "sequence";
    case JsonNode::Type::Object:
        return "map";
    }
    return "value";
}

}
