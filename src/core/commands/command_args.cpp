#include "core/commands/command_args.hpp"

#include "base/json/json_readers.hpp"
#include "core/settings/hotkey_json.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    template<typename T> Result<T> converted(Result<T> value, std::string_view command, std::string_view key)
    {
        if (!value)
            return std::unexpected(invalid_args(command, key, value.error().message()));
        return value;
    }

}

Error invalid_args(std::string_view command, std::string_view key, std::string_view reason)
{
    return Error(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

Result<nlohmann::json const*> required_arg(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    if (args.is_object()) {
        auto found = args.find(key);
        if (found != args.end())
            return &*found;
    }
    return std::unexpected(invalid_args(command, key, fmt::format("command {} missing required key {}", command, key)));
}

Result<std::string> string_arg(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    TRY_ASSIGN(value, required_arg(args, command, key));
    return converted(json::read_string(json::scalar_from(*value)), command, key);
}

Result<bool> bool_arg(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    TRY_ASSIGN(value, required_arg(args, command, key));
    return converted(json::read_bool(json::scalar_from(*value)), command, key);
}

Result<std::optional<std::string>> optional_string_arg(
    nlohmann::json const& args, std::string_view command, std::string_view key)
{
    if (!args.is_object())
        return std::optional<std::string> {};
    auto found = args.find(key);
    if (found == args.end() || found->is_null())
        return std::optional<std::string> {};
    TRY_ASSIGN(text, converted(json::read_string(json::scalar_from(*found)), command, key));
    return std::optional<std::string> { std::move(text) };
}

Result<HotkeyConfig> hotkey_arg(nlohmann::json const& args, std::string_view command, std::string_view key)
{
    TRY_ASSIGN(value, required_arg(args, command, key));
    return converted(hotkey_from_json(*value), command, key);
}

}
