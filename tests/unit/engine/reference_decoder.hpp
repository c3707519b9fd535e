#pragma once

#include "engine/model.hpp"
#include "engine/transcriber.hpp"

#include <span>
#include <vector>

namespace tessaryn::engine::test {

// Faults the reference can be told to make, to show that a scenario tells each one apart
// from the sound decoding.
struct ReferenceFaults {
    bool keep_text_after_last_timestamp = false; // and still seek to that timestamp
    bool no_context_between_windows = false;
    bool fresh_generator_per_attempt = false; // each seeded with 0, as for the first of best_of
    bool text_first_window_starts_at_seek = false;
};

struct ReferenceSettings {
    int n_threads = 2;
    float temperature_inc = 0.2f; // 0: no fallback
    std::vector<Token> initial_prompt;
    ReferenceFaults faults;
};

struct ReferenceAttempt {
    int seek = 0;
    float temperature = 0.0f;
    std::vector<Token> prompt;
    std::vector<Token> tokens; // without the end of text
    bool failed = false;
};

struct ReferenceWindow {
    int seek = 0;
    std::vector<Token> tokens; // of the accepted attempt, as decoded
    size_t n_kept = 0;
    bool silent = false;
};

struct ReferenceRun {
    std::vector<Segment> segments;
    std::vector<ReferenceAttempt> attempts;
    std::vector<ReferenceWindow> windows;
};

// A second, deliberately plain decoder of whole clips (greedy, best of one, temperature
// fallback), sharing only the engine's forward pass.
[[nodiscard]] ReferenceRun reference_transcribe(
    Model const& model, std::span<float const> samples, ReferenceSettings const& settings);

}
