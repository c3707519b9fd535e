#include "shell/plugin_registry.hpp"

namespace tessaryn::shell {

Result<void> PluginRegistry::add(std::unique_ptr<Plugin> plugin)
{
    if (!plugin)
        return fail("A null plugin cannot be registered");
    std::string name(plugin->name());
    if (m_by_name.contains(name))
        return fail("Plugin " + name + " registered twice");
    m_by_name.emplace(name, plugin.get());
    m_plugins.push_back(std::move(plugin));
    return {};
}

Plugin* PluginRegistry::find(std::string_view name) const
{
    auto found = m_by_name.find(name);
    return found == m_by_name.end() ? nullptr : found->second;
}

std::vector<Plugin*> PluginRegistry::all() const
{
    std::vector<Plugin*> plugins;
    for (auto const& plugin : m_plugins)
        plugins.push_back(plugin.get());
    return plugins;
}

std::optional<ShellCommandName> split_shell_command(std::string_view name)
{
    constexpr std::string_view PREFIX = "plugin:";
    if (!name.starts_with(PREFIX))
        return std::nullopt;
    name.remove_prefix(PREFIX.size());
    auto bar = name.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    return ShellCommandName { std::string(name.substr(0, bar)), std::string(name.substr(bar + 1)) };
}

}
