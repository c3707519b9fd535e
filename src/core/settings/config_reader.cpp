#include "core/settings/config.hpp"

#include "base/json/json_readers.hpp"
#include "base/json/json_tree.hpp"
#include "core/settings/config_fields.hpp"

#include <fmt/format.h>

#include <array>

namespace tessaryn {

namespace {

    using json::Node;
    using settings::CONFIG_FIELDS;
    using settings::REQUIRED_FIELDS;

    Result<Config> read_map_form(Node const& object)
    {
        Config config;
        std::array<bool, CONFIG_FIELDS.size()> seen {};
        for (auto const& value : object.members) {
            auto const& name = value.name;
            for (size_t i = 0; i < CONFIG_FIELDS.size(); ++i) {
                if (CONFIG_FIELDS[i].key != name)
                    continue;
                if (seen[i])
                    return std::unexpected(json::duplicate_field(name));
                seen[i] = true;
                TRY(CONFIG_FIELDS[i].read(value, config));
            }
        }
        for (size_t i = 0; i < REQUIRED_FIELDS; ++i) {
            if (!seen[i])
                return std::unexpected(json::missing_field(CONFIG_FIELDS[i].key));
        }
        return config;
    }

    Result<Config> read_array_form(Node const& array)
    {
        auto const& elements = array.elements;
        if (elements.size() < REQUIRED_FIELDS || elements.size() > CONFIG_FIELDS.size())
            return fail(fmt::format("invalid length {}, expected struct Config with {} to {} elements", elements.size(),
                REQUIRED_FIELDS, CONFIG_FIELDS.size()));
        Config config;
        for (size_t i = 0; i < elements.size(); ++i) {
            TRY(CONFIG_FIELDS[i].read(elements[i], config));
        }
        return config;
    }

}

Result<Config> Config::deserialize(std::string_view text)
{
    TRY_ASSIGN(tree, json::parse_tree(text));
    if (tree.type == Node::Type::Object)
        return read_map_form(tree);
    if (tree.type == Node::Type::Array)
        return read_array_form(tree);
    return std::unexpected(json::invalid_type(tree, "struct Config"));
}

}
