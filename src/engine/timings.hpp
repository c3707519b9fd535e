#pragma once

#include "engine/transcriber.hpp"
#include "engine/whisper.h"

namespace tessaryn::engine {

// Where the last run of a state spent its time (for the benchmark and the dev tool).
[[nodiscard]] Timings const& timings_of(whisper_state const* state);

}
