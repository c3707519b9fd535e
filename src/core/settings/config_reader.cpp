#include "core/settings/config.hpp"

#include "core/settings/json_tree.hpp"
#include "core/settings/value_readers.hpp"

#include <fmt/format.h>

#include <array>
#include <functional>

namespace tessaryn {

namespace {

    using settings::JsonNode;

    // One field of the record: its key and how its value is read into the record.
    struct Field {
        std::string_view key;
        std::function<Result<void>(JsonNode const&, Config&)> read;
    };

    template<auto Member, typename Reader> Field field(std::string_view key, Reader reader)
    {
        return Field { key, [reader](JsonNode const& node, Config& config) -> Result<void> {
                          TRY_ASSIGN(value, reader(node));
                          config.*Member = std::move(value);
                          return {};
                      } };
    }

    // Declaration order: the writer's key order and the array form's element order.
    std::array<Field, 13> const& fields()
    {
        using namespace settings;
        static std::array<Field, 13> const table {
            field<&Config::openai_api_key>("openai_api_key", read_string),
            field<&Config::anthropic_api_key>("anthropic_api_key", read_string),
            field<&Config::default_mode>("default_mode", read_string),
            field<&Config::has_completed_onboarding>("has_completed_onboarding", read_bool),
            field<&Config::hotkey>("hotkey", read_hotkey),
            field<&Config::use_local_whisper>("use_local_whisper", read_bool),
            field<&Config::use_managed_cloud>("use_managed_cloud", read_bool),
            field<&Config::mc_access_token>("mc_access_token", read_string),
            field<&Config::mc_refresh_token>("mc_refresh_token", read_string),
            field<&Config::mc_expires_at>("mc_expires_at", read_i64),
            field<&Config::mc_email>("mc_email", read_string),
            field<&Config::custom_dictionary>("custom_dictionary", read_dictionary),
            field<&Config::dictionary_fuzzy_disabled>("dictionary_fuzzy_disabled", read_bool),
        };
        return table;
    }

    // The first three fields have no absent-key value.
    constexpr size_t REQUIRED_FIELDS = 3;

    Result<Config> read_map_form(JsonNode const& object)
    {
        Config config;
        std::array<bool, 13> seen {};
        for (auto const& value : object.members) {
            auto const& name = value.name;
            for (size_t i = 0; i < fields().size(); ++i) {
                if (fields()[i].key != name)
                    continue;
                if (seen[i])
                    return std::unexpected(settings::duplicate_field(name));
                seen[i] = true;
                TRY(fields()[i].read(value, config));
            }
        }
        for (size_t i = 0; i < REQUIRED_FIELDS; ++i) {
            if (!seen[i])
                return std::unexpected(settings::missing_field(fields()[i].key));
        }
        return config;
    }

    Result<Config> read_array_form(JsonNode const& array)
    {
        auto const& elements = array.elements;
        if (elements.size() < REQUIRED_FIELDS || elements.size() > fields().size())
            return fail(fmt::format("invalid length {}, expected struct Config with {} to {} elements", elements.size(),
                REQUIRED_FIELDS, fields().size()));
        Config config;
        for (size_t i = 0; i < elements.size(); ++i) {
            TRY(fields()[i].read(elements[i], config));
        }
        return config;
    }

}

Result<Config> Config::deserialize(std::string_view text)
{
    TRY_ASSIGN(tree, settings::parse_json_tree(text));
    if (tree.type == JsonNode::Type::Object)
        return read_map_form(tree);
    if (tree.type == JsonNode::Type::Array)
        return read_array_form(tree);
    return std::unexpected(settings::invalid_type(tree, "struct Config"));
}

}
