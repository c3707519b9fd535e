#pragma once

#include <string>
#include <string_view>

// The few Unicode operations the transcript corrections need, backed by ICU. Text comes
// in and goes out as UTF-8; work that counts characters uses UTF-32 (one element per
// Unicode scalar value). Invalid UTF-8 decodes to U+FFFD, so nothing here ever fails.
namespace tessaryn::unicode {

[[nodiscard]] std::u32string decode_utf8(std::string_view text);
[[nodiscard]] std::string encode_utf8(std::u32string_view text);
[[nodiscard]] size_t count_chars(std::string_view text);

[[nodiscard]] bool is_alphabetic(char32_t c);
[[nodiscard]] bool is_white_space(char32_t c);

// Whether any character is a letter (Alphabetic) or a number (general category N).
[[nodiscard]] bool has_letter_or_digit(std::string_view text);

// Removes leading and trailing White_Space characters.
[[nodiscard]] std::string trim(std::string_view text);

// Full, locale-independent lower-casing (a word may grow: "İ" becomes "i̇").
[[nodiscard]] std::u32string to_lower_full(std::u32string_view text);

// Full, locale-independent upper-casing ("ß" becomes "SS").
[[nodiscard]] std::string to_upper_full(std::string_view text);

// Only A–Z change.
[[nodiscard]] char32_t ascii_lower(char32_t c);
[[nodiscard]] std::u32string ascii_lower(std::u32string_view text);

}
