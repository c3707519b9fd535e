#include "base/json/json_readers.hpp"
#include "base/json/json_tree.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace tessaryn;

namespace {

constexpr std::string_view COLOURS[] = { "red", "green", "blue" };

using Reading = std::function<Result<void>(json::Node const&)>;

// A reader with its value dropped: only whether and how it failed counts here.
template<typename Reader> Reading reading(Reader read)
{
    return [read](json::Node const& node) -> Result<void> {
        TRY(read(node));
        return {};
    };
}

// What a reader made of a text: its error message, or "" when it read the value.
std::string outcome(std::string_view text, Reading const& read)
{
    auto tree = json::parse_tree(text);
    if (!tree)
        return "parse: " + tree.error().message();
    auto read_value = read(*tree);
    return read_value ? "" : read_value.error().message();
}

TEST(JsonReaders, MismatchesNameTheValueTheyMet)
{
    struct Case {
        std::string_view text;
        Reading read;
        std::string_view message;
    };
    auto variant = reading([](json::Node const& node) { return json::read_variant(node, COLOURS); });
    auto tag = reading([](json::Node const& node) { return json::read_tag(node, std::span(COLOURS).first(2)); });
    auto id = reading(
        [](json::Node const& node) { return json::read_member_once<std::string>(node, "id", json::read_string); });
    Case const cases[] = {
        { R"("x")", reading(json::read_string), "" },
        { "5", reading(json::read_string), "invalid type: integer `5`, expected a string" },
        { "-1.50", reading(json::read_string), "invalid type: floating point `-1.50`, expected a string" },
        { R"("a\nb")", reading(json::read_bool), R"(invalid type: string "a\nb", expected a boolean)" },
        { "[true]", reading(json::read_bool), "invalid type: sequence, expected a boolean" },
        { "{}", reading(json::read_i64), "invalid type: map, expected i64" },
        { "9223372036854775807", reading(json::read_i64), "" },
        { "9223372036854775808", reading(json::read_i64),
            "invalid value: integer `9223372036854775808`, expected i64" },
        { "1e3", reading(json::read_i64), "invalid type: floating point `1e3`, expected i64" },
        { R"(["a", null])", reading(json::read_string_list), "invalid type: null, expected a string" },
        { "null", reading(json::read_string_list), "invalid type: null, expected a sequence" },
        { R"("blue")", variant, "" },
        { "1", variant, "" },
        { R"({"red": {}})", variant, "" },
        { R"("Blue")", variant, "unknown variant `Blue`, expected one of `red`, `green` or `blue`" },
        { "3", variant, "invalid value: integer `3`, expected variant index 0 <= i < 3" },
        { R"({"red": 1})", variant, "invalid type: integer `1`, expected unit variant" },
        { R"({"red": null, "blue": null})", variant, "invalid value: map, expected map with a single key" },
        { "2", tag, "invalid type: integer `2`, expected variant identifier" },
        { R"("blue")", tag, "unknown variant `blue`, expected `red` or `green`" },
        { R"({"id": "a", "other": 1, "id": "b"})", id, "duplicate field `id`" },
        { R"({"id": 7})", id, "invalid type: integer `7`, expected a string" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(outcome(c.text, c.read), c.message) << c.text;
}

TEST(JsonTree, KeepsRepeatedMembersInOrderAndHowNumbersWereWritten)
{
    auto tree = json::parse_tree(R"({"b": 1, "a": 18446744073709551615, "b": 2.0, "c": -3})");
    ASSERT_TRUE(tree) << tree.error().message();
    ASSERT_EQ(tree->members.size(), 4u);
    std::vector<std::string> names;
    for (auto const& member : tree->members)
        names.push_back(member.name);
    EXPECT_EQ(names, (std::vector<std::string> { "b", "a", "b", "c" }));
    EXPECT_EQ(tree->members[0].type, json::Node::Type::Integer);
    EXPECT_EQ(tree->members[1].type, json::Node::Type::Unsigned);
    EXPECT_EQ(tree->members[1].unsigned_integer, UINT64_MAX);
    EXPECT_EQ(tree->members[2].text, "2.0");
    EXPECT_EQ(tree->members[3].integer, -3);

    // A value parsed elsewhere (members in nlohmann's key order) reads the same.
    auto from = json::tree_from(nlohmann::json::parse(R"({"a": 18446744073709551615, "b": 4})"));
    ASSERT_TRUE(from) << from.error().message();
    EXPECT_EQ(from->members[0].type, json::Node::Type::Unsigned);
    EXPECT_EQ(from->members[1].type, json::Node::Type::Integer);
}

}
