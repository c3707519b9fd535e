#pragma once

#include "engine/transcriber.hpp"
#include "engine/whisper.h"

namespace tessaryn::engine {

// Where the last run of a state spent its time (for the benchmark and the dev tool).
[[nodiscard]] Timings const& timings_of(whisper_state const* state);

// One whisper_full_with_state call and the set-up of its context and state.
struct RunReport {
    double load_ms = 0; // whisper_init_from_file_with_params_no_state
    double state_ms = 0; // whisper_init_state
    Timings run;
};

// Called at the end of every successful whisper_full_with_state, on the caller's thread,
// so that a benchmark can see inside runs it does not make itself. Null: nobody.
using RunObserver = void (*)(RunReport const& report);
void set_run_observer(RunObserver observer) noexcept;
}
