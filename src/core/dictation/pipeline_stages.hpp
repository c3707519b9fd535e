#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "platform/credential_store.hpp"
#include "shell/app_handle.hpp"

#include <string>
#include <string_view>

// The stages of one dictation between the recording and the paste.
namespace tessaryn::pipeline {

inline constexpr std::string_view TARGET = "tessaryn_lib::hotkey";
inline constexpr std::string_view ENGINE_TARGET = "tessaryn_lib::transcription";

// Local recognition when it is switched on and the model file is there, else the cloud.
[[nodiscard]] Result<std::string> recognise(
    shell::AppHandle& app, Config const& settings, std::string wav, std::string prompt);

// The text to paste: the mode's rewrite, or the transcript on every failure. Emits the
// rewriting events.
[[nodiscard]] std::string rewrite_for_mode(shell::AppHandle& app, platform::CredentialStore& secrets,
    Config const& settings, std::string const& transcript, std::string const& mode_id);

}
