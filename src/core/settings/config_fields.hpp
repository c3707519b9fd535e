#pragma once

// The one list of config.json's keys: each setting's key, member, reader and writer, and
// whether it must be present or lives in the credential store. The file reader, the writer
// and the credential-store side all walk it, so a new setting is a member in config.hpp and
// a line here.

#include "base/error/error.hpp"
#include "base/json/json_readers.hpp"
#include "base/json/json_tree.hpp"
#include "core/settings/config.hpp"
#include "core/settings/hotkey_json.hpp"
#include "core/settings/value_readers.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessaryn::settings {

// Whether a record without the key is read at all.
enum class Presence {
    Required,
    // An absent key keeps the member's default.
    Optional,
};

// Where the value is kept: in config.json, or in the credential store under the key as
// its account (config.json then holds it empty).
enum class Storage {
    File,
    CredentialStore,
};

struct ConfigField {
    std::string_view key;
    Result<void> (*read)(json::Node const&, Config&);
    nlohmann::ordered_json (*write)(Config const&);
    Presence presence { Presence::Optional };
    // The member for a field kept in the credential store (all are strings), else null.
    std::string Config::*secret { nullptr };
};

[[nodiscard]] nlohmann::ordered_json dictionary_to_json(std::vector<DictEntry> const& dictionary);

namespace detail {

    template<auto Member, auto Read> Result<void> read_member(json::Node const& node, Config& config)
    {
        TRY_ASSIGN(value, Read(node));
        config.*Member = std::move(value);
        return {};
    }

    // A plain value (string, boolean, number) as nlohmann writes it; others through `Write`.
    template<auto Member, auto Write> nlohmann::ordered_json write_member(Config const& config)
    {
        if constexpr (std::is_null_pointer_v<decltype(Write)>)
            return config.*Member;
        else
            return Write(config.*Member);
    }

    template<auto Member> consteval std::string Config::*secret_member(Storage storage)
    {
        if constexpr (std::is_same_v<decltype(Member), std::string Config::*>)
            return storage == Storage::CredentialStore ? Member : nullptr;
        else
            return nullptr;
    }

}

template<auto Member, auto Read, auto Write = nullptr>
consteval ConfigField field(
    std::string_view key, Presence presence = Presence::Optional, Storage storage = Storage::File)
{
    return ConfigField { key, detail::read_member<Member, Read>, detail::write_member<Member, Write>, presence,
        detail::secret_member<Member>(storage) };
}

// Declaration order: the writer's key order and the array form's element order. The
// required fields come first.
inline constexpr std::array CONFIG_FIELDS {
    field<&Config::openai_api_key, json::read_string>("openai_api_key", Presence::Required, Storage::CredentialStore),
    field<&Config::anthropic_api_key, json::read_string>(
        "anthropic_api_key", Presence::Required, Storage::CredentialStore),
    field<&Config::default_mode, json::read_string>("default_mode", Presence::Required),
    field<&Config::has_completed_onboarding, json::read_bool>("has_completed_onboarding"),
    field<&Config::hotkey, read_hotkey, hotkey_to_json>("hotkey"),
    field<&Config::use_local_whisper, json::read_bool>("use_local_whisper"),
    field<&Config::use_managed_cloud, json::read_bool>("use_managed_cloud"),
    field<&Config::mc_access_token, json::read_string>("mc_access_token", Presence::Optional, Storage::CredentialStore),
    field<&Config::mc_refresh_token, json::read_string>(
        "mc_refresh_token", Presence::Optional, Storage::CredentialStore),
    field<&Config::mc_expires_at, json::read_i64>("mc_expires_at"),
    field<&Config::mc_email, json::read_string>("mc_email"),
    field<&Config::custom_dictionary, read_dictionary, dictionary_to_json>("custom_dictionary"),
    field<&Config::dictionary_fuzzy_disabled, json::read_bool>("dictionary_fuzzy_disabled"),
};

inline constexpr size_t REQUIRED_FIELDS = static_cast<size_t>(std::ranges::count_if(
    CONFIG_FIELDS, [](ConfigField const& field) { return field.presence == Presence::Required; }));

static_assert(std::ranges::all_of(CONFIG_FIELDS.begin(), CONFIG_FIELDS.begin() + REQUIRED_FIELDS,
                  [](ConfigField const& field) { return field.presence == Presence::Required; }),
    "the array form reads the required fields first");

}
