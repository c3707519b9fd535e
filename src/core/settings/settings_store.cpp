#include "core/settings/settings_store.hpp"

#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/settings/settings_file.hpp"
#include "core/settings/settings_lock.hpp"

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace tessaryn {

namespace {

    constexpr std::string_view DEFAULT_MODE = "clean-text";

    struct SecretField {
        std::string_view account;
        std::string Config::*member;
    };

    constexpr std::array<SecretField, 4> SECRET_FIELDS { {
        { "openai_api_key", &Config::openai_api_key },
        { "anthropic_api_key", &Config::anthropic_api_key },
        { "mc_access_token", &Config::mc_access_token },
        { "mc_refresh_token", &Config::mc_refresh_token },
    } };

    // The stored record, or the default record when the file is missing, unreadable, not
    // UTF-8 or not a valid record.
    Config read_file_record(std::filesystem::path const& path)
    {
        auto text = settings::read_settings_file(path);
        if (!text || !is_well_formed_utf8(*text))
            return Config {};
        auto record = Config::deserialize(*text);
        return record ? std::move(*record) : Config {};
    }

    // What the credential store said for each secret field, in SECRET_FIELDS order.
    using SecretEntries = std::array<Result<std::optional<std::string>>, SECRET_FIELDS.size()>;

    SecretEntries look_up_secrets(platform::CredentialStore& secrets)
    {
        SecretEntries entries;
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index)
            entries[index] = secrets.get(SECRET_FIELDS[index].account);
        return entries;
    }

    // While a writer's change runs, a secret whose entry could not be read holds this
    // value: a change that leaves it there did not touch that secret.
    std::string const UNREAD_SECRET = "\x1b[secret that could not be read]";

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

    // Brings one entry to the record's value, touching the store only where they differ:
    // a writer that changes no secret writes no entry.
    Result<void> sync_entry(platform::CredentialStore& secrets, std::string_view account,
        std::optional<std::string> const& entry, std::string const& value)
    {
        if (value.empty())
            return entry ? secrets.remove(account) : Result<void> {};
        return entry == value ? Result<void> {} : secrets.set(account, value);
    }

    // The writing half shared by every writer: secrets to the credential store, the rest
    // to the file. A secret that could not be read and was left alone keeps its entry
    // untouched and its file value, which may be an older program's key not yet moved.
    Result<void> write_record(platform::CredentialStore& secrets, std::filesystem::path const& path, Config record,
        SecretEntries const& entries, Config const& file_record, std::string_view error_message)
    {
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            auto member = SECRET_FIELDS[index].member;
            if (!entries[index]) {
                record.*member = file_record.*member;
                continue;
            }
            if (auto stored = sync_entry(secrets, SECRET_FIELDS[index].account, *entries[index], record.*member);
                !stored)
                return fail(std::string(error_message), stored.error());
            (record.*member).clear();
        }
        if (auto written = settings::replace_settings_file(path, record.serialize()); !written)
            return fail(std::string(error_message), written.error());
        return {};
    }

    // A change that set a secret whose entry could not be read would replace or delete
    // an entry it never saw, so that writer fails as a whole.
    Result<void> check_unread_secrets_untouched(Config const& record, SecretEntries const& entries)
    {
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            if (!entries[index] && record.*SECRET_FIELDS[index].member != UNREAD_SECRET)
                return std::unexpected(entries[index].error());
        }
        return {};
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

Config load_settings(platform::CredentialStore& secrets)
{
    Config record = read_file_record(config_path());
    auto entries = look_up_secrets(secrets);
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
        // A failed lookup leaves the file's value.
        if (entries[index] && *entries[index])
            record.*SECRET_FIELDS[index].member = std::move(**entries[index]);
    }
    apply_reader_fallbacks(record);
    return record;
}

Result<void> update_settings(
    platform::CredentialStore& secrets, std::string_view error_message, std::function<void(Config&)> const& change)
{
    std::lock_guard lock(settings::settings_writer_lock());
    auto path = config_path();
    TRY(create_settings_folder(path));
    Config const file_record = read_file_record(path);
    auto const entries = look_up_secrets(secrets);
    Config record = file_record;
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
        auto member = SECRET_FIELDS[index].member;
        if (!entries[index])
            record.*member = UNREAD_SECRET;
        else if (*entries[index])
            record.*member = **entries[index];
    }
    change(record);
    if (auto untouched = check_unread_secrets_untouched(record, entries); !untouched)
        return fail(std::string(error_message), untouched.error());
    return write_record(secrets, path, std::move(record), entries, file_record, error_message);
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
        log::info("tessaryn_lib", "Onboarding marked complete");
    return updated;
}

Result<void> set_use_local_whisper(platform::CredentialStore& secrets, bool enabled)
{
    log::info("tessaryn_lib", "Use Local Whisper toggle: {}", enabled);
    return update_settings(secrets, "Failed to write use_local_whisper to config",
        [&](Config& config) { config.use_local_whisper = enabled; });
}

}
