#pragma once

#include "base/error/error.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace tessaryn {

// The transcript of a parsed speech-API reply: on a 2xx status its "text", trimmed (empty
// when there is none), else the service's error.
[[nodiscard]] Result<std::string> read_transcription_reply(long status, nlohmann::json const& body);

}
