#pragma once

#include "base/error/error.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace tessaryn {

// The rewritten text of a parsed AI reply: on a 2xx status the first content block's text,
// trimmed and with its dashes rewritten, else the service's error. A 2xx reply whose text
// then holds no letter or digit is a failure too: pasting it would lose the user's words.
[[nodiscard]] Result<std::string> read_rewrite_reply(long status, nlohmann::json const& body);

}
