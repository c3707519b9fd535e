#include "base/json/json_tree.hpp"

#include "base/json/bounded_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace tessaryn::json {

namespace {

    // A number written without sign, fraction or exponent: an Integer while it fits int64.
    Node unsigned_node(uint64_t value)
    {
        Node node;
        if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            node.type = Node::Type::Integer;
            node.integer = static_cast<int64_t>(value);
        } else {
            node.type = Node::Type::Unsigned;
            node.unsigned_integer = value;
        }
        return node;
    }

    // Builds a Node tree from nlohmann's SAX events. The parser itself is iterative; the
    // depth limit keeps the tree (and the recursive readers over it) shallow.
    class TreeBuilder {
    public:
        using json = nlohmann::json;

        bool null() { return add(Node {}); }

        bool boolean(bool value)
        {
            Node node { .type = Node::Type::Bool };
            node.boolean = value;
            return add(std::move(node));
        }

        bool number_integer(json::number_integer_t value)
        {
            Node node { .type = Node::Type::Integer };
            node.integer = value;
            return add(std::move(node));
        }

        bool number_unsigned(json::number_unsigned_t value) { return add(unsigned_node(value)); }

        bool number_float(json::number_float_t, json::string_t const& written)
        {
            Node node { .type = Node::Type::Float };
            node.text = written;
            return add(std::move(node));
        }

        bool string(json::string_t& value)
        {
            Node node { .type = Node::Type::String };
            node.text = std::move(value);
            return add(std::move(node));
        }

        bool binary(json::binary_t&) { return add(Node {}); }

        bool start_object(std::size_t) { return open(Node::Type::Object); }
        bool start_array(std::size_t) { return open(Node::Type::Array); }

        bool key(json::string_t& name)
        {
            Node member;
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

        [[nodiscard]] Result<Node> finish(bool parsed)
        {
            if (!parsed || !m_root)
                return fail(m_error.empty() ? std::string("EOF while parsing a value") : m_error);
            return std::move(*m_root);
        }

    private:
        bool open(Node::Type type)
        {
            if (m_stack.size() >= bounded::JSON_MAX_DEPTH) {
                m_error = "recursion limit exceeded";
                return false;
            }
            m_stack.push_back(Node { .type = type });
            return true;
        }

        bool close()
        {
            Node done = std::move(m_stack.back());
            m_stack.pop_back();
            return add(std::move(done));
        }

        bool add(Node node)
        {
            if (m_stack.empty()) {
                m_root = std::move(node);
                return true;
            }
            auto& parent = m_stack.back();
            if (parent.type == Node::Type::Array)
                parent.elements.push_back(std::move(node));
            else {
                node.name = std::move(parent.members.back().name);
                parent.members.back() = std::move(node);
            }
            return true;
        }

        std::vector<Node> m_stack;
        std::optional<Node> m_root;
        std::string m_error;
    };

    bool starts_with_byte_order_mark(std::string_view text)
    {
        return text.starts_with("\xEF\xBB\xBF");
    }

}

Result<Node> parse_tree(std::string_view text)
{
    // nlohmann's lexer skips a leading byte-order mark; this reader (and the settings file) does not.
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

    Result<Node> tree_at_depth(nlohmann::json const& value, size_t depth)
    {
        Node node = scalar_from(value);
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

Result<Node> tree_from(nlohmann::json const& value)
{
    return tree_at_depth(value, 0);
}

Node scalar_from(nlohmann::json const& value)
{
    using Kind = nlohmann::json::value_t;
    Node node;
    switch (value.type()) {
    case Kind::boolean:
        node.type = Node::Type::Bool;
        node.boolean = value.get<bool>();
        break;
    case Kind::number_integer:
        node.type = Node::Type::Integer;
        node.integer = value.get<int64_t>();
        break;
    case Kind::number_unsigned:
        node = unsigned_node(value.get<uint64_t>());
        break;
    case Kind::number_float:
        node.type = Node::Type::Float;
        node.text = value.dump();
        break;
    case Kind::string:
        node.type = Node::Type::String;
        node.text = value.get<std::string>();
        break;
    case Kind::array:
    case Kind::binary: // parse_json_capped's stand-in for a container nested too deeply
        node.type = Node::Type::Array;
        break;
    case Kind::object:
        node.type = Node::Type::Object;
        break;
    default:
        break;
    }
    return node;
}

std::string describe_unexpected(Node const& node)
{
    switch (node.type) {
    case Node::Type::Null:
        return "null";
    case Node::Type::Bool:
        return fmt::format("boolean `{}`", node.boolean);
    case Node::Type::Integer:
        return fmt::format("integer `{}`", node.integer);
    case Node::Type::Unsigned:
        return fmt::format("integer `{}`", node.unsigned_integer);
    case Node::Type::Float:
        return fmt::format("floating point `{}`", node.text);
    case Node::Type::String:
        return fmt::format(
            "string {}", nlohmann::json(node.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    case Node::Type::Array:
        return "sequence";
    case Node::Type::Object:
        return "map";
    }
    return "value";
}

}
