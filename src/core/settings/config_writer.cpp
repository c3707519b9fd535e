#include "core/settings/config.hpp"

#include "core/settings/config_fields.hpp"

#include <nlohmann/json.hpp>

namespace tessaryn {

nlohmann::ordered_json settings::dictionary_to_json(std::vector<DictEntry> const& dictionary)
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

std::string Config::serialize() const
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    for (auto const& field : settings::CONFIG_FIELDS)
        record[std::string(field.key)] = field.write(*this);
    // nlohmann's pretty form is exactly the file's layout: two-space indentation, "key": value,
    // "[]" for an empty list, control characters as \b \t \n \f \r or lower-case \u00xx, and
    // everything else (solidus, U+007F, non-ASCII) unescaped. A string that is not valid
    // UTF-8 (it cannot come from the file) is written with U+FFFD so the file stays readable.
    return record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
