#pragma once

#include <string>
#include <string_view>

namespace tessaryn {

// Bytes as UTF-8, every ill-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string decode_utf8_lossy(std::string_view bytes);
// Without leading and trailing characters of Unicode's White_Space property.
[[nodiscard]] std::string trim_unicode_whitespace(std::string_view text);
// Full Unicode upper-casing, independent of the locale ("ß" becomes "SS").
[[nodiscard]] std::string to_unicode_upper(std::string_view text);

}
