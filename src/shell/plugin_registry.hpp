#pragma once

// The shell's plugins by name; a name is taken once.

#include "base/error/error.hpp"
#include "shell/plugin.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::shell {

class PluginRegistry {
public:
    [[nodiscard]] Result<void> add(std::unique_ptr<Plugin> plugin);
    [[nodiscard]] Plugin* find(std::string_view name) const;
    // In registration order.
    [[nodiscard]] std::vector<Plugin*> all() const;

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    std::map<std::string, Plugin*, std::less<>> m_by_name;
};

// "plugin:updater|check" → { "updater", "check" }; none without the prefix or the "|".
struct ShellCommandName {
    std::string plugin;
    std::string command;
};
[[nodiscard]] std::optional<ShellCommandName> split_shell_command(std::string_view name);

}
