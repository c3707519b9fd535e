#pragma once

#include "core/error/error.hpp"
#include "core/settings/config.hpp"
#include "platform/credential_store.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace tessaryn {

// Where config.json lives: $XDG_CONFIG_HOME/tessaryn, else $HOME/.config/tessaryn.
[[nodiscard]] std::filesystem::path config_path();

// The record every reader sees: never fails (defaults on any error); secrets from the
// credential store; empty API keys from the environment; an empty mode as "clean-text".
[[nodiscard]] Config load_settings(platform::CredentialStore& secrets);

// The read-modify-write every settings writer goes through; failures carry
// `error_message` as their outermost message.
Result<void> update_settings(
    platform::CredentialStore& secrets, std::string_view error_message, std::function<void(Config&)> const& change);

// Writes a whole record that the caller has built.
Result<void> save_config(platform::CredentialStore& secrets, Config const& config);

// Stores a mode id as the saved default mode.
Result<void> persist_mode(platform::CredentialStore& secrets, std::string_view mode_id);

}
