#pragma once

// Reading JSON that comes from outside the program (page messages, HTTP replies, files)
// without ever holding a value nested deeper than JSON_MAX_DEPTH. nlohmann's own copy,
// comparison and output recurse once per level, so a deep value must never be built.

#include "base/error/error.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace tessaryn::bounded {

// Arrays and objects nested in one another; the outermost counts as one.
inline constexpr size_t JSON_MAX_DEPTH = 64;

// The whole text as one value; only white space may follow it. Deeper nesting than the
// limit, and a NUL byte anywhere (which nlohmann's lexer takes for the end of the text),
// are errors like any other malformed text.
[[nodiscard]] Result<nlohmann::json> parse_json(std::string_view text);

// The same, for a value whose deep parts are for its reader to refuse: every array or
// object that opens beyond the limit is kept as a placeholder (see is_too_deep) in place
// of its content. Malformed text gives a discarded value, as nlohmann::json::parse does.
[[nodiscard]] nlohmann::json parse_json_capped(std::string_view text);

// The placeholder that parse_json_capped leaves for a value nested too deeply.
[[nodiscard]] bool is_too_deep(nlohmann::json const& value);

// Whether the value or anything inside it is that placeholder.
[[nodiscard]] bool holds_too_deep(nlohmann::json const& value);

}
