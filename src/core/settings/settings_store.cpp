#include "core/settings/settings_store.hpp"

#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/settings/settings_file.hpp"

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

    // Every writer's read-modify-write runs under this one lock.
    std::mutex& writer_lock()
    {
        static std::mutex lock;
        return lock;
    }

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

    // A credential-store entry replaces the file's value. Readers keep the file's value
    // when a lookup fails; writers stop.
    Result<void> read_secrets(platform::CredentialStore& secrets, Config& record, bool lookup_failure_is_error)
    {
        for (auto const& field : SECRET_FIELDS) {
            auto entry = secrets.get(field.account);
            if (!entry) {
                if (lookup_failure_is_error)
                    return std::unexpected(entry.error());
                continue;
            }
            if (*entry)
                record.*field.member = std::move(**entry);
        }
        return {};
    }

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

    Result<void> store_secrets(platform::CredentialStore& secrets, Config const& record)
    {
        for (auto const& field : SECRET_FIELDS) {
            auto const& value = record.*field.member;
            auto stored = value.empty() ? secrets.remove(field.account) : secrets.set(field.account, value);
            if (!stored)
                return stored;
        }
        return {};
    }

    // The writing half shared by every writer: secrets to the credential store, the rest
    // to the file. The folder exists already.
    Result<void> write_record(platform::CredentialStore& secrets, std::filesystem::path const& path, Config record,
        std::string_view error_message)
    {
        if (auto stored = store_secrets(secrets, record); !stored)
            return fail(std::string(error_message), stored.error());
        for (auto const& field : SECRET_FIELDS)
            (record.*field.member).clear();
        if (auto written = settings::replace_settings_file(path, record.serialize()); !written)
            return fail(std::string(error_message), written.error());
        return {};
    }

}

Config load_settings(platform::CredentialStore& secrets)
{
    Config record = read_file_record(config_path());
    (void)read_secrets(secrets, record, false);
    if (record.openai_api_key.empty())
        record.openai_api_key = env_text("OPENAI_API_KEY");
    if (record.anthropic_api_key.empty())
        record.anthropic_api_key = env_text("ANTHROPIC_API_KEY");
    if (record.default_mode.empty())
        record.default_mode = DEFAULT_MODE;
    return record;
}

Result<void> update_settings(
    platform::CredentialStore& secrets, std::string_view error_message, std::function<void(Config&)> const& change)
{
    std::lock_guard lock(writer_lock());
    auto path = config_path();
    if (auto created = create_settings_folder(path); !created)
        return created;
    Config record = read_file_record(path);
    if (auto read = read_secrets(secrets, record, true); !read)
        return fail(std::string(error_message), read.error());
    change(record);
    return write_record(secrets, path, std::move(record), error_message);
}

Result<void> save_config(platform::CredentialStore& secrets, Config const& config)
{
    std::lock_guard lock(writer_lock());
    auto path = config_path();
    if (auto created = create_settings_folder(path); !created)
        return created;
    return write_record(secrets, path, config, "Failed to write config");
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
