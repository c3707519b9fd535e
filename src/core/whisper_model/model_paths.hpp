#pragma once

#include "base/error/error.hpp"

#include <filesystem>

namespace tessaryn {

// $XDG_DATA_HOME/Tessaryn/models, else $HOME/.local/share/Tessaryn/models.
// Fails with "Could not locate Application Support directory" without a home folder.
[[nodiscard]] Result<std::filesystem::path> models_dir();
// models_dir()/ggml-base.en.bin; does not look at the disk.
[[nodiscard]] Result<std::filesystem::path> model_path();

}
