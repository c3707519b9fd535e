#include "core/settings/config.hpp"

#include "core/settings/hotkey_json.hpp"

#include <nlohmann/json.hpp>

namespace tessaryn {

namespace {

    nlohmann::ordered_json dictionary_json(std::vector<DictEntry> const& dictionary)
    {
        auto entries = nlohmann::ordered_json::array();
        for (auto const& entry : dictionary) {
            nlohmann::ordered_json item = nlohmann::ordered_json::object();
            item["term"] = entry.term;
            item["variants"] = entry.variants;
            entries.push_back(std::move(item));
        }
        return entries;
    }

}

std::string Config::serialize() const
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["openai_api_key"] = openai_api_key;
    record["anthropic_api_key"] = anthropic_api_key;
    record["default_mode"] = default_mode;
    record["has_completed_onboarding"] = has_completed_onboarding;
    record["hotkey"] = hotkey_to_json(hotkey);
    record["use_local_whisper"] = use_local_whisper;
    record["use_managed_cloud"] = use_managed_cloud;
    record["mc_access_token"] = mc_access_token;
    record["mc_refresh_token"] = mc_refresh_token;
    record["mc_expires_at"] = mc_expires_at;
    record["mc_email"] = mc_email;
    record["custom_dictionary"] = dictionary_json(custom_dictionary);
    record["dictionary_fuzzy_disabled"] = dictionary_fuzzy_disabled;
    // nlohmann's pretty form is exactly the file's layout: two-space indentation, "key": value,
    // "[]" for an empty list, control characters as \b \t \n \f \r or lower-case \u00xx, and
    // everything else (solidus, U+007F, non-ASCII) unescaped. A string that is not valid
    // UTF-8 (it cannot come from the file) is written with U+FFFD so the file stays readable.
    return record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
