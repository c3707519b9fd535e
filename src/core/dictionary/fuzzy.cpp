#include "core/dictionary/fuzzy.hpp"

#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/word_match.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace tessaryn {

namespace {

    struct Candidate {
        std::string const* term;
        std::u32string lowered;
        // A term that itself ends in a possessive or a number is matched as a whole word only.
        bool has_ending { false };
    };

    // What a word shares with every candidate that can decide for it (both ASCII-lower-
    // cased): a word equal to the candidate and a near miss of it both have its first two
    // characters and its Soundex code.
    struct SoundKey {
        char32_t first { NONE };
        char32_t second { NONE };
        std::string code;

        static constexpr char32_t NONE = 0xFFFFFFFF; // no character decodes to it

        bool operator==(SoundKey const&) const = default;
    };

    SoundKey sound_key(std::u32string_view lowered)
    {
        SoundKey key;
        if (!lowered.empty())
            key.first = lowered[0];
        if (lowered.size() > 1)
            key.second = lowered[1];
        key.code = soundex(lowered);
        return key;
    }

    struct SoundKeyHash {
        size_t operator()(SoundKey const& key) const
        {
            size_t hash = std::hash<std::string> {}(key.code);
            for (char32_t c : { key.first, key.second })
                hash = hash * 1000003 ^ c;
            return hash;
        }
    };

    std::u32string lowered_chars(std::string_view text)
    {
        auto chars = unicode::decode_utf8(text);
        for (auto& c : chars)
            c = unicode::ascii_lower(c);
        return chars;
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

    // What the candidates say about one word: nothing, keep it as written, or the term.
    struct Decision {
        bool decided { false };
        std::string const* term { nullptr };
    };

    enum class Part {
        WholeWord,
        BeforeEnding,
    };

    // The candidates grouped by sound key and length, so a word is compared only with the
    // few that can decide for it; the first of those in term order still wins.
    class CandidateIndex {
    public:
        explicit CandidateIndex(std::vector<std::string> const& terms)
        {
            for (auto const& term : terms) {
                if (!is_fuzzy_candidate(term))
                    continue;
                auto lowered = lowered_chars(term);
                bool const has_ending = ending_length(lowered) > 0;
                m_candidates.push_back({ &term, std::move(lowered), has_ending });
            }
            for (size_t i = 0; i < m_candidates.size(); ++i) {
                auto& groups = m_groups[sound_key(m_candidates[i].lowered)];
                size_t length = m_candidates[i].lowered.size();
                auto group = std::ranges::find(groups, length, &LengthGroup::length);
                if (group == groups.end())
                    group = groups.insert(groups.end(), { length, {} });
                group->members.push_back(i);
            }
        }

        [[nodiscard]] bool empty() const { return m_candidates.empty(); }

        // The first candidate that decides for this word; a word equal to a candidate
        // (ignoring ASCII case) decides for itself and is kept.
        [[nodiscard]] Decision decide(std::u32string_view word, Part part) const
        {
            auto lowered = unicode::ascii_lower(word);
            auto found = m_groups.find(sound_key(lowered));
            if (found == m_groups.end())
                return {};
            // Each group's first decider; the earliest of them decides.
            size_t first = m_candidates.size();
            Decision decision;
            for (auto const& group : found->second) {
                if (group.length + 2 < lowered.size() || lowered.size() + 2 < group.length)
                    continue;
                for (size_t i : group.members) {
                    if (i >= first)
                        break;
                    if (auto decided = decide_one(lowered, m_candidates[i], part); decided.decided) {
                        first = i;
                        decision = decided;
                        break;
                    }
                }
            }
            return decision;
        }

    private:
        // The tests of one candidate whose sound key is the word's and whose length is
        // within 2 of it.
        static Decision decide_one(std::u32string const& lowered, Candidate const& candidate, Part part)
        {
            if (part == Part::BeforeEnding && candidate.has_ending)
                return {};
            if (lowered == candidate.lowered)
                return { true, nullptr };
            if (lowered.size() < 4 || candidate.lowered.size() < 5)
                return {};
            if (levenshtein(lowered, candidate.lowered) >= 4)
                return {};
            return { true, candidate.term };
        }

        struct LengthGroup {
            size_t length;
            std::vector<size_t> members; // in term order
        };

        std::vector<Candidate> m_candidates;
        std::unordered_map<SoundKey, std::vector<LengthGroup>, SoundKeyHash> m_groups;
    };

    // The word corrected: a near miss followed by a possessive or a number keeps that
    // ending ("kubernetess's" gives "Kubernetes's"), so the part before it is matched first.
    std::optional<std::string> correction_for(std::u32string const& word, CandidateIndex const& candidates)
    {
        std::u32string_view whole(word);
        if (size_t ending = ending_length(whole)) {
            auto stem = whole.substr(0, whole.size() - ending);
            if (auto decision = candidates.decide(stem, Part::BeforeEnding); decision.decided) {
                if (!decision.term)
                    return std::nullopt;
                return *decision.term + unicode::encode_utf8(whole.substr(stem.size()));
            }
        }
        auto decision = candidates.decide(whole, Part::WholeWord);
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
    return levenshtein(std::u32string_view(left), std::u32string_view(right));
}

size_t levenshtein(std::u32string_view left, std::u32string_view right)
{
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
    CandidateIndex const candidates(terms);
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
