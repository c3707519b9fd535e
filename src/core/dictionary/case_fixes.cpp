#include "core/dictionary/case_fixes.hpp"

#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/word_match.hpp"

#include <algorithm>
#include <unordered_map>

namespace tessaryn {

namespace {

    bool starts_word_match(std::u32string const& text, size_t at)
    {
        return at == 0 || !is_word_char(text[at - 1]);
    }

    bool ends_word_match(std::u32string const& text, size_t end)
    {
        return end == text.size() || !is_word_char(text[end]);
    }

    // The ASCII-lower-cased characters of a term, in a buffer reused from term to term.
    void lowered_chars_of(std::string_view term, std::u32string& buffer)
    {
        buffer.clear();
        for (char c : term) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                buffer = unicode::ascii_lower(unicode::decode_utf8(term));
                return;
            }
            buffer.push_back(unicode::ascii_lower(static_cast<char32_t>(c)));
        }
    }

    struct Span {
        size_t term;
        size_t at;
        size_t length;
    };

}

std::string restore_term_case(std::string_view text, std::vector<std::string> const& terms)
{
    if (terms.empty())
        return std::string(text);

    size_t longest = 0;
    for (auto const& term : terms)
        longest = std::max(longest, unicode::count_chars(term));

    // Every stretch of the text that a term could match as a whole word, by its
    // ASCII-lower-cased characters, with where it starts (in text order). A transcript is
    // short and the dictionary may be long, so the terms are looked up in the text.
    auto chars = unicode::decode_utf8(text);
    auto lowered = unicode::ascii_lower(chars);
    std::unordered_map<std::u32string, std::vector<size_t>> stretches;
    for (size_t at = 0; at < chars.size(); ++at) {
        if (!starts_word_match(chars, at))
            continue;
        for (size_t end = at + 1; end <= chars.size() && end - at <= longest; ++end) {
            if (ends_word_match(chars, end))
                stretches[lowered.substr(at, end - at)].push_back(at);
        }
    }

    // A term's own matches never overlap: its scan resumes after each of them.
    std::vector<Span> spans;
    std::u32string key;
    for (size_t term = 0; term < terms.size(); ++term) {
        lowered_chars_of(terms[term], key);
        auto found = key.empty() ? stretches.end() : stretches.find(key);
        if (found == stretches.end())
            continue;
        size_t resume = 0;
        for (size_t at : found->second) {
            if (at < resume)
                continue;
            spans.push_back({ term, at, key.size() });
            resume = at + key.size();
        }
    }

    // In term order, so where matches overlap the last term's fix stays.
    for (auto const& span : spans) {
        auto written = unicode::decode_utf8(terms[span.term]);
        std::ranges::copy(written, chars.begin() + static_cast<std::ptrdiff_t>(span.at));
    }
    return unicode::encode_utf8(chars);
}

}
