#include "core/managed_cloud/command_args.hpp"

#include <fmt/format.h>

namespace tessaryn::command_args {

namespace {

std::string describe(nlohmann::json const& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
        return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

Result<nlohmann::json const*> find(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    auto found = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || found == args.end())
        return fail(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key, command,
            command, key));
    return &*found;
}

Error wrong_type(nlohmann::json const& value, std::string_view command, std::string_view key, std::string_view expected)
{
    return Error(fmt::format("invalid args `{}` for command `{}`: invalid type: {}, expected {}", key, command,
        describe(value), expected));
}

}

Result<std::string> read_string(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    auto value = find(args, command, key);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_string())
        return std::unexpected(wrong_type(**value, command, key, "a string"));
    return (*value)->get<std::string>();
}

Result<bool> read_bool(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    auto value = find(args, command, key);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_boolean())
        return std::unexpected(wrong_type(**value, command, key, "a boolean"));
    return (*value)->get<bool>();
}

}
