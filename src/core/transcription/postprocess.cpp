#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/dictionary/case_fixes.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/dictionary/fuzzy.hpp"
#include "core/dictionary/word_match.hpp"
#include "core/transcription/brand_mishearings.hpp"
#include "core/transcription/transcription.hpp"

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::TRANSCRIPTION;

    std::string apply_variants(std::string text, std::vector<DictEntry> const& dictionary)
    {
        for (auto const& entry : dictionary) {
            if (entry.variants.empty())
                continue;
            auto term = unicode::trim(entry.term);
            if (term.empty())
                continue;
            for (auto const& variant : entry.variants) {
                auto trimmed = unicode::trim(variant);
                if (!trimmed.empty())
                    text = replace_whole_word(text, trimmed, term);
            }
        }
        return text;
    }

}

std::string postprocess_transcript(std::string_view text, std::vector<DictEntry> const& dictionary, bool fuzzy)
{
    auto normalized = normalize_brand(text);
    if (normalized != text)
        log::info(TARGET, "Transcription (normalized brand): {}", normalized);
    else
        log::info(TARGET, "Transcription: {}", normalized);

    auto terms = correction_terms(dictionary);
    if (terms.empty() || unicode::trim(normalized).empty())
        return normalized;

    normalized = restore_term_case(normalized, terms);
    normalized = apply_variants(std::move(normalized), dictionary);
    if (fuzzy)
        normalized = fuzzy_correct(normalized, terms);
    return normalized;
}

}
