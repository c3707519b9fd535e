#include "engine/vocab.hpp"

#include <algorithm>
#include <functional>

namespace tessaryn::engine {

namespace {

    SpecialTokens special_tokens_for(int32_t n_vocab)
    {
        SpecialTokens special;
        if (n_vocab < 51865)
            return special;
        // 99 languages in the first multilingual models, 100 in later ones; the tokens
        // after the language block move with its length.
        int languages = n_vocab - 51765 - 1;
        int shift = languages - 98;
        special.eot += 1;
        special.sot += 1;
        special.first_language += 1;
        special.n_languages = languages;
        for (Token* token : { &special.translate, &special.transcribe, &special.solm, &special.prev, &special.nosp,
                 &special.not_timestamps, &special.timestamp_begin })
            *token += shift;
        return special;
    }

    bool is_letter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool is_digit(char c)
    {
        return c >= '0' && c <= '9';
    }
    bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    bool is_other(char c)
    {
        return !is_letter(c) && !is_digit(c) && !is_space(c);
    }

    // Length of a contraction ('s 't 're 've 'm 'll 'd) at the start of `rest`, or 0.
    size_t contraction_length(std::string_view rest)
    {
        if (rest.size() < 2 || rest[0] != '\'')
            return 0;
        for (std::string_view suffix : { "re", "ve", "ll" })
            if (rest.substr(1, 2) == suffix)
                return 3;
        char c = rest[1];
        return (c == 's' || c == 't' || c == 'm' || c == 'd') ? 2 : 0;
    }

    template<typename Class> size_t run_length(std::string_view text, size_t from, Class in_class)
    {
        size_t end = from;
        while (end < text.size() && in_class(text[end]))
            ++end;
        return end - from;
    }

    // Length of the next piece starting at `at`.
    size_t next_piece(std::string_view text, size_t at)
    {
        if (size_t n = contraction_length(text.substr(at)))
            return n;
        size_t body = at + (text[at] == ' ' ? 1 : 0);
        if (body < text.size()) {
            char c = text[body];
            size_t n = is_letter(c) ? run_length(text, body, is_letter)
                : is_digit(c)       ? run_length(text, body, is_digit)
                : is_other(c)       ? run_length(text, body, is_other)
                                    : 0;
            if (n > 0)
                return body - at + n;
        }
        // White space: a run that is followed by a non-space gives up its last character,
        // which then starts the next piece (\s+(?!\S), then \s+).
        size_t n = run_length(text, at, is_space);
        if (at + n < text.size() && n > 1)
            return n - 1;
        return n;
    }

}

Vocab::Vocab(std::vector<std::string> stored, int32_t n_vocab)
    : m_tokens(std::move(stored))
    , m_special(special_tokens_for(n_vocab))
{
    size_t slots = 16;
    while (slots < 2 * m_tokens.size())
        slots *= 2;
    m_slots.assign(slots, -1);
    // A later duplicate takes the slot over.
    for (size_t id = 0; id < m_tokens.size(); ++id) {
        m_slots[slot_of(m_tokens[id])] = static_cast<Token>(id);
        m_longest = std::max(m_longest, m_tokens[id].size());
    }
    for (auto id = static_cast<Token>(m_tokens.size()); id < n_vocab; ++id) {
        std::string name = id == m_special.eot ? "[_EOT_]"
            : id == m_special.sot              ? "[_SOT_]"
            : id >= m_special.timestamp_begin  ? "[_TT_" + std::to_string(id - m_special.timestamp_begin) + "]"
                                               : "[_extra_token_" + std::to_string(id) + "]";
        m_tokens.push_back(std::move(name));
    }
}

std::vector<std::string_view> split_gpt2(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < text.size();) {
        size_t n = std::max<size_t>(1, next_piece(text, at));
        pieces.push_back(text.substr(at, n));
        at += n;
    }
    return pieces;
}

size_t Vocab::slot_of(std::string_view bytes) const
{
    size_t mask = m_slots.size() - 1;
    for (size_t slot = std::hash<std::string_view> {}(bytes)&mask;; slot = (slot + 1) & mask) {
        Token id = m_slots[slot];
        if (id < 0 || m_tokens[static_cast<size_t>(id)] == bytes)
            return slot;
    }
}

void Vocab::match_piece(std::string_view piece, std::vector<Token>& out) const
{
    for (size_t at = 0; at < piece.size();) {
        size_t length = std::min(m_longest, piece.size() - at);
        for (; length > 0; --length) {
            if (Token id = find(piece.substr(at, length)); id >= 0) {
                out.push_back(id);
                break;
            }
        }
        at += std::max<size_t>(length, 1);
    }
}

std::vector<Token> Vocab::tokenize(std::string_view text) const
{
    std::vector<Token> tokens;
    for (auto piece : split_gpt2(text))
        match_piece(piece, tokens);
    return tokens;
}

}
