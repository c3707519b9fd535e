#pragma once

#include <string>
#include <vector>

namespace tessaryn::dev {

// `tessaryn-dev transcribe <model.bin> <file.wav> [--prompt <text>] [--threads <n>]`:
// the local engine alone, through the calls local transcription makes. Prints
// {"text":"..."} (or {"error":"..."}) on standard output and timings on standard error.
// `args` are the words after "transcribe". Returns 0, or 2 for a usage error.
[[nodiscard]] int run_transcribe_command(std::vector<std::string> const& args);

}
