#include "core/ai_processor/modes.hpp"

#include "core/ai_processor/mode_prompts.hpp"

namespace tessaryn {

std::array<ModeEntry, 12> const MODES { {
    { "raw", "Raw Transcript", "" },
    { "clean-text", "Clean Text", mode_prompts::CLEAN_TEXT },
    { "eloquence", "Eloquence", mode_prompts::ELOQUENCE },
    { "kdp-description", "Book Description", mode_prompts::KDP_DESCRIPTION },
    { "tweet-thread", "Tweet Thread", mode_prompts::TWEET_THREAD },
    { "prompt-builder", "Prompt Builder", mode_prompts::PROMPT_BUILDER },
    { "tech-support", "Tech Support", mode_prompts::TECH_SUPPORT },
    { "social-post", "Social Post", mode_prompts::SOCIAL_POST },
    { "email-draft", "Email Draft", mode_prompts::EMAIL_DRAFT },
    { "marketing-copy", "Marketing Copy", mode_prompts::MARKETING_COPY },
    { "founder-mode", "Founder Mode", mode_prompts::FOUNDER_MODE },
    { "poetry-bars", "Poetry / Bars", mode_prompts::POETRY_BARS },
} };

std::optional<ModeEntry> find_mode(std::string_view mode_id)
{
    for (auto const& entry : MODES) {
        if (entry.id == mode_id)
            return entry;
    }
    return std::nullopt;
}

std::optional<std::string> mode_label(std::optional<ModeEntry> const& entry)
{
    if (!entry)
        return std::nullopt;
    return std::string(entry->label);
}

}
