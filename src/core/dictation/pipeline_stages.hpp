#pragma once

#include "base/error/error.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/credential_store.hpp"
#include "shell/app_handle.hpp"

#include <string>
#include <string_view>

// The stages of one dictation between the recording and the paste.
namespace tessaryn::pipeline {

inline constexpr std::string_view TARGET = log::target::HOTKEY;

// Local recognition when it is switched on and the model file is there, else the cloud
// (which fails naming the keyring when the key is in one that cannot be read).
[[nodiscard]] Result<std::string> recognise(
    shell::AppHandle& app, SettingsSnapshot const& settings, std::string wav, std::string prompt);

// The text to paste: the mode's rewrite, or the transcript on every failure. Emits the
// rewriting events.
[[nodiscard]] std::string rewrite_for_mode(shell::AppHandle& app, platform::CredentialStore& secrets,
    SettingsSnapshot const& settings, std::string const& transcript, std::string const& mode_id);

}
