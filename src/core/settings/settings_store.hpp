#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "platform/credential_store.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace tessaryn {

// Where config.json lives: $XDG_CONFIG_HOME/tessaryn (an absolute path), else
// $HOME/.config/tessaryn, else the account record's home folder, else ./tessaryn.
// Computes only; creates nothing.
[[nodiscard]] std::filesystem::path config_path();

// The record every reader sees: never fails (defaults on any error); secrets from the
// credential store; empty API keys from the environment; an empty mode as "clean-text".
[[nodiscard]] Config load_settings(platform::CredentialStore& secrets);

// What load_settings adds to a stored record: empty API keys from the environment and
// an empty mode as "clean-text".
void apply_reader_fallbacks(Config& record);

// The read-modify-write every settings writer goes through; failures carry
// `error_message` as their outermost message ("Failed to create config directory" when
// the folder cannot be made). Writers are serialised process-wide, and the file is
// replaced by renaming a complete temporary file over it, so no change is lost between
// overlapping writers and no reader sees half a file.
//
// Only credential entries whose value the change altered are written. When a secret
// cannot be read (a locked keyring, a refused prompt), a change that leaves it alone
// still succeeds and its entry stays as it was; a change that sets it fails.
//
//     update_settings(secrets, "Failed to write onboarding flag",
//         [](Config& config) { config.has_completed_onboarding = true; });
[[nodiscard]] Result<void> update_settings(
    platform::CredentialStore& secrets, std::string_view error_message, std::function<void(Config&)> const& change);

// Writes a whole record that the caller has built ("Failed to write config"). It sets
// every secret, so it fails when any secret cannot be read.
[[nodiscard]] Result<void> save_config(platform::CredentialStore& secrets, Config const& config);

// Stores a mode id as the saved default mode ("Failed to write mode to config").
[[nodiscard]] Result<void> persist_mode(platform::CredentialStore& secrets, std::string_view mode_id);

// The bodies of the page commands "complete_onboarding" and "set_use_local_whisper".
[[nodiscard]] Result<void> complete_onboarding(platform::CredentialStore& secrets);
[[nodiscard]] Result<void> set_use_local_whisper(platform::CredentialStore& secrets, bool enabled);

}
