#pragma once

#include "base/error/error.hpp"
#include "core/events/failure_kind.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/credential_store.hpp"
#include "shell/app_handle.hpp"

#include <string>
#include <string_view>

// The stages of one dictation between the recording and the paste.
namespace tessaryn::pipeline {

inline constexpr std::string_view TARGET = "tessaryn_lib::hotkey";
inline constexpr std::string_view ENGINE_TARGET = "tessaryn_lib::transcription";

// Local recognition when it is switched on and the model file is there, else the cloud
// (which fails naming the keyring when the key is in one that cannot be read). A missing
// or unreadable key is an error of its own kind.
[[nodiscard]] Result<std::string> recognise(
    shell::AppHandle& app, SettingsSnapshot const& settings, std::string wav, std::string prompt);

// The kind of a secret that could not be read: the keyring was locked or silent. None for
// one that was read, and for a store that failed otherwise.
[[nodiscard]] std::optional<FailureKind> unreadable_secret_kind(SecretReading reading);

// The text to paste: the mode's rewrite, or the transcript on every failure. Emits the
// rewriting events.
[[nodiscard]] std::string rewrite_for_mode(shell::AppHandle& app, platform::CredentialStore& secrets,
    SettingsSnapshot const& settings, std::string const& transcript, std::string const& mode_id);

}
