#pragma once

// The page bridge's routing, apart from the web view: one message text in, at most one
// reply out. Message format: web/src/shell/README.md.
//
//     router.handle_message(R"({"id":7,"cmd":"plugin:app|version","args":{}})",
//         { .window_label = "main", .local = true }, [](IpcReply reply) { ... });

#include "shell/acl.hpp"
#include "shell/app_handle.hpp"
#include "shell/plugin.hpp"
#include "shell/plugin_registry.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessaryn::shell {

// One of the program's own page commands.
struct CommandInvocation {
    std::string command;
    std::string window_label;
    nlohmann::json args;
};

// The program's command dispatcher: false when it has no such command (the shell then
// answers "Command {} not found"); otherwise it answers once through `reply`.
using CommandDispatcher = std::function<bool(AppHandle&, CommandInvocation const&, PluginReply reply)>;

struct IpcReply {
    uint64_t id { 0 };
    bool ok { false };
    // The result, or the error text as a JSON string; members keep their order.
    nlohmann::ordered_json value;
    // A refusal's kind where the error names one (the page tells refusals apart by it).
    std::string kind {};
};

using IpcReplySink = std::function<void(IpcReply)>;

class IpcRouter {
public:
    // Larger messages are dropped unread.
    static constexpr size_t MAX_MESSAGE_BYTES = 16 * 1024 * 1024;

    IpcRouter(
        AppHandle& app, PermissionSet const& permissions, PluginRegistry const& plugins, CommandDispatcher dispatcher);

    void handle_message(std::string_view text, CallerOrigin const& origin, IpcReplySink sink) const;

private:
    void route(uint64_t id, std::string const& command, nlohmann::json args, CallerOrigin const& origin,
        IpcReplySink const& sink) const;

    AppHandle& m_app;
    PermissionSet const& m_permissions;
    PluginRegistry const& m_plugins;
    CommandDispatcher m_dispatcher;
};

// The scripts the shell evaluates in a page.
[[nodiscard]] std::string resolve_script(IpcReply const& reply);
[[nodiscard]] std::string event_script(
    std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind = {});

}
