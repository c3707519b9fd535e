#pragma once

// The program's one general JSON reader: a tree that keeps what nlohmann's DOM loses, and
// (json_readers.hpp) typed readers over it whose errors name what they met.

#include "base/error/error.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaryn::json {

// A parsed JSON value that keeps what nlohmann's DOM would lose: every member of an
// object in text order (duplicate names included) and how a number was written.
struct Node {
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
    std::vector<Node> elements;
    // An object's members, each with its `name` set.
    std::vector<Node> members;
    // The member name, for a node inside an object.
    std::string name;
};

// Parses one whole JSON text. Only whitespace may follow the value; a byte-order mark is
// not accepted (U+FEFF is not whitespace).
[[nodiscard]] Result<Node> parse_tree(std::string_view text);

// The same tree for a value that has already been parsed (page arguments). A value nested
// deeper than bounded::JSON_MAX_DEPTH (or holding bounded::parse_json_capped's placeholder) is an error.
[[nodiscard]] Result<Node> tree_from(nlohmann::json const& value);

// The value itself with an array's or object's content left out: all that a type
// mismatch needs to name it, at no cost for a deep value.
[[nodiscard]] Node scalar_from(nlohmann::json const& value);

// How a mismatch names the value it met: "integer `5`", "string \"x\"", "null", "map".
[[nodiscard]] std::string describe_unexpected(Node const& node);

}
