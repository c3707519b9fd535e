#pragma once

#include "base/error/error.hpp"
#include "shell/app_handle.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace tessaryn::shell {

// One call of a shell command "plugin:<plugin>|<command>" from a page.
struct PluginCall {
    std::string command;
    std::string window_label;
    nlohmann::json args;
};

// Answers the page once, from any thread. A command that ends the process may never answer.
// Ordered, so a result object reaches the page with its members in the order they were set.
using PluginReply = std::function<void(Result<nlohmann::ordered_json>)>;

// A shell plugin (notifications, updater, process, global shortcuts, and the shell's own
// event and app commands). The shell checks the permission set before calling handle().
class Plugin {
public:
    virtual ~Plugin() = default;
    // The name between "plugin:" and "|": "updater", "process", "notification", "global-shortcut".
    [[nodiscard]] virtual std::string_view name() const = 0;
    // Called once when the application is built, before any window exists.
    [[nodiscard]] virtual Result<void> init(AppHandle&) { return {}; }
    // Returns false when the plugin has no such command (the shell then answers
    // "Command {} not found"); otherwise the plugin answers through `reply`.
    virtual bool handle(AppHandle& app, PluginCall const& call, PluginReply reply) = 0;
};

}
