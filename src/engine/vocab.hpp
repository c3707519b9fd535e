#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::engine {

using Token = int32_t;

// The special tokens, which sit above the stored text tokens.
struct SpecialTokens {
    Token eot = 50256;
    Token sot = 50257;
    Token first_language = 50258;
    int n_languages = 99;
    Token translate = 50357;
    Token transcribe = 50358;
    Token solm = 50359;
    Token prev = 50360;
    Token nosp = 50361;
    Token not_timestamps = 50362;
    Token timestamp_begin = 50363;
};

// Token bytes by id, and the reverse map used to encode the initial prompt.
class Vocab {
public:
    Vocab() = default;
    // `stored` are the entries of the file; ids up to n_vocab get placeholder names.
    Vocab(std::vector<std::string> stored, int32_t n_vocab);

    [[nodiscard]] int32_t size() const { return static_cast<int32_t>(m_tokens.size()); }
    [[nodiscard]] bool is_multilingual() const { return size() >= 51865; }
    [[nodiscard]] SpecialTokens const& special() const { return m_special; }
    [[nodiscard]] std::string const& text(Token id) const { return m_tokens.at(static_cast<size_t>(id)); }
    // The id of a stored token with exactly these bytes, or -1.
    [[nodiscard]] Token find(std::string_view bytes) const { return m_slots.empty() ? -1 : m_slots[slot_of(bytes)]; }

    // The prompt text as tokens: GPT-2 pre-tokenisation, then greedy longest match.
    //     tokenize(" Tessaryn, hi") -> ids of " T", "ess", ... as the vocabulary allows
    [[nodiscard]] std::vector<Token> tokenize(std::string_view text) const;

private:
    void match_piece(std::string_view piece, std::vector<Token>& out) const;
    // The slot that holds these bytes, or the empty one where they would go.
    [[nodiscard]] size_t slot_of(std::string_view bytes) const;

    std::vector<std::string> m_tokens;
    // Stored ids by their bytes: open addressing, linear probing, -1 for an empty slot.
    // One flat array rather than 50,000 map nodes, which took longer to build than
    // reading the weights.
    std::vector<Token> m_slots;
    size_t m_longest = 1;
    SpecialTokens m_special;
};

// The GPT-2 pre-tokeniser with ASCII letter, digit and space classes.
[[nodiscard]] std::vector<std::string_view> split_gpt2(std::string_view text);

}
