#include "core/settings/settings_store.hpp"

#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/settings/settings_file.hpp"
#include "core/settings/settings_lock.hpp"
#include "core/settings/stored_secrets.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace tessaryn {

namespace {

    using settings::SECRET_FIELDS;

    constexpr std::string_view DEFAULT_MODE = "clean-text";

    // While a writer's change runs, a secret it was not shown holds this value: a change
    // that leaves it there did not touch that secret.
    std::string const UNREAD_SECRET = "\x1b[secret that was not read]";

    std::string env_text(char const* name)
    {
        char const* value = std::getenv(name);
        if (!value || !is_well_formed_utf8(value))
            return {};
        return value;
    }

    Result<void> create_settings_folder(std::filesystem::path const& path)
    {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error || !std::filesystem::is_directory(path.parent_path()))
            return fail("Failed to create config directory");
        return {};
    }

    void hide_secrets(Config& record)
    {
        for (auto const& field : SECRET_FIELDS)
            record.*field.member = UNREAD_SECRET;
    }

    // The secrets a change set or cleared: their new values, none for the others.
    using Touched = std::array<std::optional<std::string>, SECRET_FIELDS.size()>;

    Touched secrets_touched(Config const& before, Config const& after)
    {
        Touched touched;
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            auto member = SECRET_FIELDS[index].member;
            if (after.*member != before.*member)
                touched[index] = after.*member;
        }
        return touched;
    }

    // The record as the change sees it: placeholders for the secrets, or what readers see
    // of them (the entry, else the file's value: a key an older program left there).
    Config shown_to_change(Config const& stored, settings::SecretEntries const* entries)
    {
        Config record = stored;
        hide_secrets(record);
        for (size_t index = 0; entries && index < SECRET_FIELDS.size(); ++index) {
            auto member = SECRET_FIELDS[index].member;
            if (entries->readings[index] == SecretReading::Read)
                record.*member = entries->values[index].value_or(stored.*member);
        }
        return record;
    }

    // The record written: the change's, with the touched secrets emptied (they live in
    // the credential store) and the others as the file had them.
    Result<void> write_record(std::filesystem::path const& path, Config record, Config const& stored,
        Touched const& touched, std::string_view message)
    {
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            auto member = SECRET_FIELDS[index].member;
            record.*member = touched[index] ? std::string() : stored.*member;
        }
        if (auto written = settings::replace_settings_file(path, record.serialize()); !written)
            return fail(std::string(message), written.error());
        return {};
    }

    Result<void> store_touched(platform::CredentialStore& secrets, Touched const& touched, std::string_view message)
    {
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            if (!touched[index])
                continue;
            auto account = SECRET_FIELDS[index].account;
            auto stored = touched[index]->empty()
                ? secrets.remove(account)
                : secrets.set(account, *touched[index], platform::UnlockPrompt::Allowed);
            if (!stored)
                return std::unexpected(settings::writer_error(message, stored.error()));
        }
        return {};
    }

    // The file half of a change that set secrets, under the writers' lock: the change once
    // more, on the record as stored now.
    Result<void> write_file_half(std::filesystem::path const& path, std::function<void(Config&)> const& change,
        Touched const& touched, std::string_view message)
    {
        std::lock_guard lock(settings::settings_writer_lock());
        Config const stored = settings::read_file_record(path);
        Config record = shown_to_change(stored, nullptr);
        change(record);
        return write_record(path, std::move(record), stored, touched, message);
    }

}

SecretReading SettingsSnapshot::reading(std::string Config::*field) const
{
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
        if (SECRET_FIELDS[index].member == field)
            return readings[index];
    }
    return SecretReading::Read;
}

std::optional<std::string> unreadable_secret_message(SecretReading reading, std::string_view what)
{
    std::string subject(what);
    if (!subject.empty())
        subject[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(subject[0])));
    switch (reading) {
    case SecretReading::Locked:
        return subject + " is in the locked keyring: unlock the keyring, then try again";
    case SecretReading::NoAnswer:
        return "The keyring did not answer, so " + std::string(what) + " could not be read";
    case SecretReading::Failed:
        return subject + " could not be read from the keyring";
    default:
        return std::nullopt;
    }
}

void apply_reader_fallbacks(Config& record)
{
    if (record.openai_api_key.empty())
        record.openai_api_key = env_text("OPENAI_API_KEY");
    if (record.anthropic_api_key.empty())
        record.anthropic_api_key = env_text("ANTHROPIC_API_KEY");
    if (record.default_mode.empty())
        record.default_mode = DEFAULT_MODE;
}

SettingsSnapshot load_settings_snapshot(platform::CredentialStore& secrets)
{
    auto path = config_path();
    SettingsSnapshot snapshot { settings::read_file_record(path) };
    auto entries = settings::read_secrets(secrets, path, snapshot.config);
    snapshot.readings = entries.readings;
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
        // An entry wins; without one (or when it could not be read) the file's value stands.
        if (entries.values[index])
            snapshot.config.*SECRET_FIELDS[index].member = std::move(*entries.values[index]);
    }
    apply_reader_fallbacks(snapshot.config);
    return snapshot;
}

Config load_settings(platform::CredentialStore& secrets)
{
    return load_settings_snapshot(secrets).config;
}

Config load_settings_without_secrets()
{
    Config record = settings::read_file_record(config_path());
    for (auto const& field : SECRET_FIELDS)
        (record.*field.member).clear();
    if (record.default_mode.empty())
        record.default_mode = DEFAULT_MODE;
    return record;
}

Result<void> update_settings(platform::CredentialStore& secrets, std::string_view error_message,
    std::function<void(Config&)> const& change, ChangeSees sees)
{
    auto path = config_path();
    TRY(create_settings_folder(path));
    std::optional<settings::SecretEntries> entries;
    if (sees == ChangeSees::SettingsAndSecrets)
        entries = settings::read_secrets(secrets, path, settings::read_file_record(path));
    Touched touched;
    {
        std::lock_guard lock(settings::settings_writer_lock());
        Config const stored = settings::read_file_record(path);
        Config record = shown_to_change(stored, entries ? &*entries : nullptr);
        Config const before = record;
        change(record);
        touched = secrets_touched(before, record);
        if (std::none_of(touched.begin(), touched.end(), [](auto const& value) { return value.has_value(); }))
            return write_record(path, std::move(record), stored, touched, error_message);
    }
    // The credential store may wait on the user's unlock prompt: no lock is held meanwhile.
    TRY(store_touched(secrets, touched, error_message));
    return write_file_half(path, change, touched, error_message);
}

Result<void> save_config(platform::CredentialStore& secrets, Config const& config)
{
    return update_settings(secrets, "Failed to write config", [&](Config& record) { record = config; });
}

Result<void> persist_mode(platform::CredentialStore& secrets, std::string_view mode_id)
{
    return update_settings(
        secrets, "Failed to write mode to config", [&](Config& config) { config.default_mode = std::string(mode_id); });
}

Result<void> complete_onboarding(platform::CredentialStore& secrets)
{
    auto updated = update_settings(
        secrets, "Failed to write onboarding flag", [](Config& config) { config.has_completed_onboarding = true; });
    if (updated)
        log::info(log::target::LIB, "Onboarding marked complete");
    return updated;
}

Result<void> set_use_local_whisper(platform::CredentialStore& secrets, bool enabled)
{
    log::info(log::target::LIB, "Use Local Whisper toggle: {}", enabled);
    return update_settings(secrets, "Failed to write use_local_whisper to config",
        [&](Config& config) { config.use_local_whisper = enabled; });
}

}
