#pragma once

#include "base/error/error.hpp"
#include "base/json/bounded_json.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaryn::settings {

// A parsed JSON value that keeps what nlohmann's DOM would lose: every member of an
// object in text order (duplicate names included) and how a number was written.
struct JsonNode {
    enum class Type {
        Null,
        Bool,
        Integer, // written without fraction or exponent, fits int64
        Unsigned, // written without fraction or exponent, above int64's range
        Float, // anything else; `text` holds the number as written
        String,
        Array,
        Object,
    };

    Type type { Type::Null };
    bool boolean { false };
    int64_t integer { 0 };
    uint64_t unsigned_integer { 0 };
    std::string text;
    std::vector<JsonNode> elements;
    // An object's members, each with its `name` set.
    std::vector<JsonNode> members;
    // The member name, for a node inside an object.
    std::string name;
};

// Parses one whole JSON text. Only whitespace may follow the value; a byte-order mark is
// not accepted (U+FEFF is not whitespace).
[[nodiscard]] Result<JsonNode> parse_json_tree(std::string_view text);

// The same tree for a value that has already been parsed (page arguments). A value nested
// deeper than bounded::JSON_MAX_DEPTH (or holding parse_json_capped's placeholder) is an error.
[[nodiscard]] Result<JsonNode> json_tree_from(nlohmann::json const& value);

// The value itself with an array's or object's content left out: all that a type
// mismatch needs to name it, at no cost for a deep value.
[[nodiscard]] JsonNode json_scalar_from(nlohmann::json const& value);

// How a mismatch names the value it met: "integer `5`", "string \"x\"", "null", "map".
[[nodiscard]] std::string describe_unexpected(JsonNode const& node);

}
