#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "platform/credential_store.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn {

// Where config.json lives: $XDG_CONFIG_HOME/tessaryn (an absolute path), else
// $HOME/.config/tessaryn, else the account record's home folder, else ./tessaryn.
// Computes only; creates nothing.
[[nodiscard]] std::filesystem::path config_path();

// How a secret of a loaded record was read from the credential store.
enum class SecretReading {
    Read,
    // An entry exists in a locked keyring.
    Locked,
    // The keyring did not answer in time.
    NoAnswer,
    // The store failed otherwise.
    Failed,
};

// A loaded record and how each of its secrets was read. Where a secret could not be
// read, the record holds what the files (or the environment) had, often nothing.
struct SettingsSnapshot {
    Config config;
    std::array<SecretReading, 4> readings { SecretReading::Read, SecretReading::Read, SecretReading::Read,
        SecretReading::Read };

    // The reading of one secret field, `&Config::openai_api_key` for example.
    [[nodiscard]] SecretReading reading(std::string Config::*field) const;
};

// What a user reads when a secret the program needs could not be read: `what` is, say,
// "the OpenAI API key" ("The OpenAI API key is in the locked keyring: unlock the
// keyring, then try again"). None for a secret that was read.
[[nodiscard]] std::optional<std::string> unreadable_secret_message(SecretReading reading, std::string_view what);

// The record every reader that needs secrets sees: never fails (defaults on any error);
// secrets from the credential store; empty API keys from the environment; an empty mode
// as "clean-text". It asks the credential store, so it never runs on the main thread. A
// key still held in config.json by an older program is moved into the store on the way
// (never with a prompt); when that cannot be done yet it stays and is read from there.
[[nodiscard]] SettingsSnapshot load_settings_snapshot(platform::CredentialStore& secrets);
[[nodiscard]] Config load_settings(platform::CredentialStore& secrets);

// The record without its secrets (all four empty), for the readers that need none: it
// never asks the credential store, so the main thread may call it.
[[nodiscard]] Config load_settings_without_secrets();

// What load_settings adds to a stored record: empty API keys from the environment and
// an empty mode as "clean-text".
void apply_reader_fallbacks(Config& record);

// What a settings change is shown of the stored record.
enum class ChangeSees {
    // Placeholders in place of the secrets: the store is asked nothing unless the change
    // sets or clears a secret. The main thread's writers use this and set none.
    Settings,
    // The stored secrets too, looked up first (off the main thread).
    SettingsAndSecrets,
};

// The read-modify-write every settings writer goes through; failures carry
// `error_message` as their outermost message ("Failed to create config directory" when
// the folder cannot be made), followed by what the keyring did when it is locked,
// silent or its unlock was cancelled ("Failed to write config: the keyring unlock was
// cancelled").
//
// Only credential entries whose value the change set or cleared are written, before
// config.json; a secret the change left alone keeps its entry, and config.json keeps
// whatever it held under that key. Writers are serialised for the file, and the file is
// replaced by renaming a complete temporary file over it, so no change is lost between
// overlapping writers and no reader sees half a file. No lock is held while the
// credential store works, so a store waiting on an unlock prompt holds up no other writer;
// a change that sets a secret therefore runs twice (to learn which secrets it sets, then
// on the record as stored after the store), and must not move out of what it captured.
//
//     update_settings(secrets, "Failed to write onboarding flag",
//         [](Config& config) { config.has_completed_onboarding = true; });
[[nodiscard]] Result<void> update_settings(platform::CredentialStore& secrets, std::string_view error_message,
    std::function<void(Config&)> const& change, ChangeSees sees = ChangeSees::Settings);

// Writes a whole record that the caller has built ("Failed to write config"), every
// secret included.
[[nodiscard]] Result<void> save_config(platform::CredentialStore& secrets, Config const& config);

// Stores a mode id as the saved default mode ("Failed to write mode to config").
[[nodiscard]] Result<void> persist_mode(platform::CredentialStore& secrets, std::string_view mode_id);

// The bodies of the page commands "complete_onboarding" and "set_use_local_whisper".
[[nodiscard]] Result<void> complete_onboarding(platform::CredentialStore& secrets);
[[nodiscard]] Result<void> set_use_local_whisper(platform::CredentialStore& secrets, bool enabled);

}
