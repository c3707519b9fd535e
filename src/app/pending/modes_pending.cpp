#include "core/ai_processor/modes.hpp"

namespace tessaryn {

// FIXME: stand-in until the mode table is part of the core (CMakeLists.txt drops this
// file when it is). Ids and labels only.
std::array<ModeEntry, 12> const MODES { {
    { "raw", "Raw Transcript", "" },
    { "clean-text", "Clean Text", "" },
    { "eloquence", "Eloquence", "" },
    { "kdp-description", "Book Description", "" },
    { "tweet-thread", "Tweet Thread", "" },
    { "prompt-builder", "Prompt Builder", "" },
    { "tech-support", "Tech Support", "" },
    { "social-post", "Social Post", "" },
    { "email-draft", "Email Draft", "" },
    { "marketing-copy", "Marketing Copy", "" },
    { "founder-mode", "Founder Mode", "" },
    { "poetry-bars", "Poetry / Bars", "" },
} };

}
