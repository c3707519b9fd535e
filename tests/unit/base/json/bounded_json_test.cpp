#include "base/json/bounded_json.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

namespace {

std::string nested_arrays(size_t depth, std::string_view inside = "")
{
    return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

// How many arrays a value holds one inside the other, following first elements.
size_t depth_of(nlohmann::json const* value)
{
    size_t depth = 0;
    while (value->is_array()) {
        ++depth;
        if (value->empty())
            break;
        value = &value->front();
    }
    return depth;
}

TEST(BoundedJson, ReadsUpToTheDepthLimitAndRefusesDeeper)
{
    auto at_limit = bounded::parse_json(nested_arrays(bounded::JSON_MAX_DEPTH, "1"));
    ASSERT_TRUE(at_limit) << at_limit.error().message();
    EXPECT_EQ(depth_of(&*at_limit), bounded::JSON_MAX_DEPTH);

    for (size_t depth : { bounded::JSON_MAX_DEPTH + 1, size_t(50000), size_t(500000) }) {
        auto over = bounded::parse_json(nested_arrays(depth));
        ASSERT_FALSE(over) << depth;
        EXPECT_EQ(over.error().message(), "recursion limit exceeded") << depth;
    }
    std::string objects;
    for (size_t level = 0; level <= bounded::JSON_MAX_DEPTH; ++level)
        objects += R"({"a":)";
    objects += "1" + std::string(bounded::JSON_MAX_DEPTH + 1, '}');
    EXPECT_FALSE(bounded::parse_json(objects));
    EXPECT_TRUE(bounded::parse_json(objects.substr(5, objects.size() - 6)));
}

TEST(BoundedJson, OnlyWhiteSpaceMayFollowTheValue)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    Case const cases[] = {
        { R"({"a":1})", true },
        { " {\"a\":1}\n\t\r ", true },
        { std::string(R"({"a":1})") + '\0', false },
        { std::string(R"({"a":1})") + '\0' + "garbage}}}", false },
        { std::string(R"({"a":)") + '\0', false },
        { R"({"a":1} x)", false },
        { R"({"a":1}{})", false },
        { "", false },
    };
    for (auto const& c : cases) {
        auto parsed = bounded::parse_json(c.text);
        EXPECT_EQ(parsed.has_value(), c.accepted) << testing::PrintToString(c.text);
        EXPECT_EQ(bounded::parse_json_capped(c.text).is_discarded(), !c.accepted) << testing::PrintToString(c.text);
    }
}

TEST(BoundedJson, CappedReadingKeepsAPlaceholderWhereTheValueWasTooDeep)
{
    auto message
        = bounded::parse_json_capped(R"({"id":7,"args":{"modeId":)" + nested_arrays(200000) + R"(,"after":"kept"}})");
    ASSERT_TRUE(message.is_object());
    EXPECT_EQ(message["id"], 7);
    EXPECT_EQ(message["args"]["after"], "kept");
    auto const& mode = message["args"]["modeId"];
    // The message and its arguments take two levels; what lies beyond the limit is one value.
    EXPECT_EQ(depth_of(&mode), bounded::JSON_MAX_DEPTH - 2);
    auto const* innermost = &mode;
    while (innermost->is_array())
        innermost = &innermost->front();
    EXPECT_TRUE(bounded::is_too_deep(*innermost));
    EXPECT_FALSE(bounded::is_too_deep(message["id"]));

    auto shallow = bounded::parse_json_capped(nested_arrays(bounded::JSON_MAX_DEPTH));
    EXPECT_EQ(depth_of(&shallow), bounded::JSON_MAX_DEPTH);
    EXPECT_TRUE(bounded::parse_json_capped(nested_arrays(100, "]")).is_discarded());
}

}
