#include "shell/plugins/plugin_args.hpp"

#include <fmt/format.h>

namespace tessaryn::shell {

Error invalid_args(shell::PluginCall const& call, std::string_view key, std::string_view reason)
{
    return Error(fmt::format("invalid args `{}` for command `{}`: {}", key, call.command, reason));
}

nlohmann::json const* optional_arg(shell::PluginCall const& call, std::string_view key)
{
    if (!call.args.is_object())
        return nullptr;
    auto found = call.args.find(key);
    if (found == call.args.end() || found->is_null())
        return nullptr;
    return &*found;
}

Result<nlohmann::json const*> required_arg(shell::PluginCall const& call, std::string_view key)
{
    if (auto const* value = optional_arg(call, key))
        return value;
    return std::unexpected(
        invalid_args(call, key, fmt::format("command {} missing required key {}", call.command, key)));
}

}
