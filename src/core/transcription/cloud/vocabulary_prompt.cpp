#include "core/transcription/transcription.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <span>

namespace tessaryn {

namespace {

    constexpr size_t MAX_PROMPT_TERMS = 50;

}

std::string vocabulary_prompt(std::vector<std::string> const& terms)
{
    std::span<std::string const> kept(terms.data(), std::min(terms.size(), MAX_PROMPT_TERMS));
    if (kept.empty())
        return "Tessaryn is a Mac dictation app.";
    return fmt::format("Tessaryn is a Mac dictation app. Proper nouns I use: {}.", fmt::join(kept, ", "));
}

}
