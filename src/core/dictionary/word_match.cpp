#include "core/dictionary/word_match.hpp"

#include "base/unicode/unicode_text.hpp"

namespace tessaryn {

namespace {

    bool matches_at(std::u32string const& text, std::u32string const& lowered, std::u32string const& pattern, size_t i)
    {
        if (i + pattern.size() > text.size())
            return false;
        if (lowered.compare(i, pattern.size(), pattern) != 0)
            return false;
        if (i > 0 && is_word_char(text[i - 1]))
            return false;
        size_t end = i + pattern.size();
        return end == text.size() || !is_word_char(text[end]);
    }

}

std::string replace_whole_word(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return std::string(text);
    auto chars = unicode::decode_utf8(text);
    auto lowered = unicode::ascii_lower(chars);
    auto lowered_pattern = unicode::ascii_lower(unicode::decode_utf8(pattern));
    auto replacement_chars = unicode::decode_utf8(replacement);

    std::u32string out;
    out.reserve(chars.size());
    size_t i = 0;
    while (i < chars.size()) {
        if (matches_at(chars, lowered, lowered_pattern, i)) {
            out += replacement_chars;
            i += lowered_pattern.size();
        } else {
            out.push_back(chars[i]);
            ++i;
        }
    }
    return unicode::encode_utf8(out);
}

}
