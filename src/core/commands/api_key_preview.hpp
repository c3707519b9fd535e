#pragma once

#include <string>
#include <string_view>

namespace tessaryn {

// The masked form of an API key, counted in bytes: "" when empty, one "•" per byte up
// to 8 bytes, else the first 7 bytes, "..." and the last 4 ("sk-test...3456"). A cut
// inside a multi-byte character moves outwards to the character's edge, so the preview
// is always valid UTF-8.
[[nodiscard]] std::string api_key_preview(std::string_view key);

}
