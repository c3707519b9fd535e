#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

// The one speech model the program downloads and the local engine reads.
namespace tessaryn {

inline constexpr std::string_view MODEL_DISPLAY_NAME = "Whisper Base (English)";
inline constexpr std::string_view MODEL_FILE_NAME = "ggml-base.en.bin";
inline constexpr uint64_t MODEL_EXPECTED_BYTES = 147964211;

// Where a download writes before the final rename: the model's name + ".partial".
[[nodiscard]] std::filesystem::path partial_model_path(std::filesystem::path const& models_folder);

// Whether anything is stored at the path, as a metadata query would find it.
[[nodiscard]] bool anything_at(std::filesystem::path const& path);

}
