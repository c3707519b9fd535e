#include "core/dictionary/fuzzy.hpp"

#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/word_match.hpp"

#include <algorithm>
#include <numeric>
#include <optional>

namespace tessaryn {

namespace {

    struct Candidate {
        std::string const* term;
        std::string lowered;
        std::u32string lowered_chars;
        // A term that itself ends in a possessive or a number is matched as a whole word only.
        bool has_ending { false };
    };

    std::string prefix2(std::string_view text)
    {
        std::string prefix;
        char_prefix(prefix, text, 2);
        return prefix;
    }

    // What the candidates say about one word: nothing, keep it as written, or the term.
    struct Decision {
        bool decided { false };
        std::string const* term { nullptr };
    };

    enum class Part {
        WholeWord,
        BeforeEnding,
    };

    // The first candidate that decides for this word; a word equal to a candidate
    // (ignoring ASCII case) decides for itself and is kept.
    Decision decide(std::u32string_view word, Part part, std::vector<Candidate> const& candidates)
    {
        auto lowered_chars = unicode::ascii_lower(std::u32string(word));
        auto lowered = unicode::encode_utf8(lowered_chars);
        for (auto const& candidate : candidates) {
            if (part == Part::BeforeEnding && candidate.has_ending)
                continue;
            if (lowered_chars == candidate.lowered_chars)
                return { true, nullptr };
            size_t word_length = lowered_chars.size();
            size_t term_length = candidate.lowered_chars.size();
            size_t difference = word_length > term_length ? word_length - term_length : term_length - word_length;
            if (word_length < 4 || term_length < 5 || difference > 2)
                continue;
            if (prefix2(lowered) != prefix2(candidate.lowered))
                continue;
            if (soundex(lowered) != soundex(candidate.lowered))
                continue;
            if (levenshtein(lowered, candidate.lowered) >= 4)
                continue;
            return { true, candidate.term };
        }
        return {};
    }

    bool is_ascii_digit(char32_t c)
    {
        return c >= U'0' && c <= U'9';
    }

    // How many characters at the end of the word are a possessive ("'s", "'") or a
    // number; 0 when there is no such ending or nothing would be left before it.
    size_t ending_length(std::u32string_view word)
    {
        size_t ending = 0;
        if (word.size() >= 2 && word[word.size() - 2] == U'\'' && (word.back() == U's' || word.back() == U'S'))
            ending = 2;
        else if (!word.empty() && word.back() == U'\'')
            ending = 1;
        else
            while (ending < word.size() && is_ascii_digit(word[word.size() - 1 - ending]))
                ++ending;
        return ending < word.size() ? ending : 0;
    }

    // The word corrected: a near miss followed by a possessive or a number keeps that
    // ending ("kubernetess's" gives "Kubernetes's"), so the part before it is matched first.
    std::optional<std::string> correction_for(std::u32string const& word, std::vector<Candidate> const& candidates)
    {
        std::u32string_view whole(word);
        if (size_t ending = ending_length(whole)) {
            auto stem = whole.substr(0, whole.size() - ending);
            if (auto decision = decide(stem, Part::BeforeEnding, candidates); decision.decided) {
                if (!decision.term)
                    return std::nullopt;
                return *decision.term + unicode::encode_utf8(whole.substr(stem.size()));
            }
        }
        auto decision = decide(whole, Part::WholeWord, candidates);
        if (!decision.term)
            return std::nullopt;
        return *decision.term;
    }

}

bool is_fuzzy_candidate(std::string_view term)
{
    return term.find(' ') == std::string_view::npos && unicode::count_chars(term) > 4;
}

void char_prefix(std::string& buffer, std::string_view text, size_t n)
{
    auto chars = unicode::decode_utf8(text);
    buffer += unicode::encode_utf8(std::u32string_view(chars).substr(0, std::min(n, chars.size())));
}

size_t levenshtein(std::string_view a, std::string_view b)
{
    auto left = unicode::decode_utf8(a);
    auto right = unicode::decode_utf8(b);
    std::vector<size_t> previous(right.size() + 1);
    std::vector<size_t> current(right.size() + 1);
    std::iota(previous.begin(), previous.end(), size_t { 0 });
    for (size_t i = 0; i < left.size(); ++i) {
        current[0] = i + 1;
        for (size_t j = 0; j < right.size(); ++j) {
            size_t substitution = previous[j] + (left[i] == right[j] ? 0 : 1);
            current[j + 1] = std::min({ previous[j + 1] + 1, current[j] + 1, substitution });
        }
        std::swap(previous, current);
    }
    return previous[right.size()];
}

std::string fuzzy_correct(std::string_view text, std::vector<std::string> const& terms)
{
    std::vector<Candidate> candidates;
    for (auto const& term : terms) {
        if (!is_fuzzy_candidate(term))
            continue;
        auto lowered_chars = unicode::ascii_lower(unicode::decode_utf8(term));
        bool const has_ending = ending_length(lowered_chars) > 0;
        candidates.push_back({ &term, unicode::encode_utf8(lowered_chars), lowered_chars, has_ending });
    }
    if (candidates.empty())
        return std::string(text);

    auto chars = unicode::decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < chars.size()) {
        bool word = is_word_char(chars[i]);
        size_t end = i;
        while (end < chars.size() && is_word_char(chars[end]) == word)
            ++end;
        std::u32string run = chars.substr(i, end - i);
        std::optional<std::string> replacement = word ? correction_for(run, candidates) : std::nullopt;
        out += replacement ? *replacement : unicode::encode_utf8(run);
        i = end;
    }
    return out;
}

}
