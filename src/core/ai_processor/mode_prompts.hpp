#pragma once

#include <string_view>

// The system prompts of the eleven rewriting modes. Each one carries the whole
// instruction set of its mode; the proper-noun sentence is appended at request time.
namespace tessaryn::mode_prompts {

extern std::string_view const CLEAN_TEXT;
extern std::string_view const ELOQUENCE;
extern std::string_view const KDP_DESCRIPTION;
extern std::string_view const TWEET_THREAD;
extern std::string_view const PROMPT_BUILDER;
extern std::string_view const TECH_SUPPORT;
extern std::string_view const SOCIAL_POST;
extern std::string_view const EMAIL_DRAFT;
extern std::string_view const MARKETING_COPY;
extern std::string_view const FOUNDER_MODE;
extern std::string_view const POETRY_BARS;

}
