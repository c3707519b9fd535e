#pragma once

#include "base/error/error.hpp"
#include "shell/app_handle.hpp"

#include <cstdint>
#include <string_view>

namespace tessaryn {

// Broadcasts one "whisper-model-download-progress" event; callers ignore its failure.
//
//     emit_download_progress(app, 0, MODEL_EXPECTED_BYTES, "starting");
[[nodiscard]] Result<void> emit_download_progress(
    shell::AppHandle& app, uint64_t bytes_downloaded, uint64_t total_bytes, std::string_view phase);

// Streams the model into its ".partial" file and renames it into place, with progress
// events at most every 100 ms. Blocks for the whole download (at most 600 s). Refused
// while another download runs, in this process or another instance of the program, since
// both would write the same temporary file. A delete that removes the temporary file
// under a running download makes it fail with "Failed to finalize {}".
[[nodiscard]] Result<void> download_whisper_model(shell::AppHandle& app);

}
