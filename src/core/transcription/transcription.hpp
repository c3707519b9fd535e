#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"

#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {

class Runtime;

// Product-name fixes, dictionary terms and variants, and (when `fuzzy`) fuzzy correction.
[[nodiscard]] std::string postprocess_transcript(
    std::string_view text, std::vector<DictEntry> const& dictionary, bool fuzzy);

// The initial prompt both speech engines get.
[[nodiscard]] std::string vocabulary_prompt(std::vector<std::string> const& terms);

// Cloud recognition of a WAV clip; blocks for the request. The result is trimmed.
[[nodiscard]] Result<std::string> transcribe_cloud(std::string wav, std::string prompt, std::string api_key);

// Local recognition; blocks for the whole run. Never call it on the main thread or a
// task worker: use spawn_local_transcription.
[[nodiscard]] Result<std::string> transcribe_local(
    std::filesystem::path model_path, std::string wav, std::string prompt);

// Runs transcribe_local on the runtime's pool for blocking work.
[[nodiscard]] std::future<Result<std::string>> spawn_local_transcription(
    Runtime& runtime, std::filesystem::path model_path, std::string wav, std::string prompt);

}
