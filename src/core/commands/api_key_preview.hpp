#pragma once

#include <string>
#include <string_view>

namespace tessaryn {

// The masked form of an API key, counted in bytes: "" when empty, one "•" per byte up
// to 8 bytes, else the first 7 bytes, "..." and the last 4 ("sk-test...3456"). A cut
// inside a multi-byte character leaves that character out, so the preview is valid
// UTF-8 and never shows more of the key.
[[nodiscard]] std::string api_key_preview(std::string_view key);

}
