#include "shell/plugins/event_plugin.hpp"

#include "base/json/bounded_json.hpp"
#include "shell/plugins/plugin_args.hpp"

#include <fmt/format.h>

namespace tessaryn::shell {

namespace {

    Result<std::string> string_arg(PluginCall const& call, char const* key)
    {
        auto found = call.args.find(key);
        if (found == call.args.end())
            return fail(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                call.command, call.command, key));
        if (!found->is_string())
            return fail(fmt::format("invalid args `{}` for command `{}`: expected a string", key, call.command));
        return found->get<std::string>();
    }

    Result<int64_t> integer_arg(PluginCall const& call, char const* key)
    {
        auto found = call.args.find(key);
        if (found == call.args.end())
            return fail(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key,
                call.command, call.command, key));
        if (!found->is_number_integer())
            return fail(fmt::format("invalid args `{}` for command `{}`: expected an integer", key, call.command));
        return found->get<int64_t>();
    }

}

PermissionCatalogue EventPlugin::permission_catalogue()
{
    return catalogue_granting_all({ "emit", "emit_to", "listen", "unlisten" });
}

bool EventPlugin::handle(AppHandle& app, PluginCall const& call, PluginReply reply)
{
    if (call.command == "listen") {
        reply(listen(call));
    } else if (call.command == "unlisten") {
        reply(unlisten(call));
    } else if (call.command == "emit" || call.command == "emit_to") {
        auto event = string_arg(call, "event");
        if (!event)
            return reply(std::unexpected(event.error())), true;
        auto payload = call.args.value("payload", nlohmann::json());
        if (bounded::holds_too_deep(payload))
            return reply(std::unexpected(invalid_args(call, "payload", "recursion limit exceeded"))), true;
        auto emitted = app.emit(*event, payload);
        reply(emitted ? Result<nlohmann::json>(nullptr) : std::unexpected(emitted.error()));
    } else {
        return false;
    }
    return true;
}

Result<nlohmann::json> EventPlugin::listen(PluginCall const& call)
{
    TRY_ASSIGN(event, string_arg(call, "event"));
    TRY_ASSIGN(handler, integer_arg(call, "handler"));
    std::lock_guard lock(m_mutex);
    auto id = m_next_id++;
    m_listeners.emplace(id, PageListener { event, call.window_label, handler });
    return nlohmann::json(id);
}

Result<nlohmann::json> EventPlugin::unlisten(PluginCall const& call)
{
    TRY(string_arg(call, "event"));
    TRY_ASSIGN(id, integer_arg(call, "eventId"));
    // An unknown id is not an error: the listener is gone either way.
    std::lock_guard lock(m_mutex);
    if (id > 0)
        m_listeners.erase(static_cast<uint64_t>(id));
    return nlohmann::json(nullptr);
}

std::map<uint64_t, EventPlugin::PageListener> EventPlugin::listeners() const
{
    std::lock_guard lock(m_mutex);
    return m_listeners;
}

AppPlugin::AppPlugin(std::string name, std::string version, std::string identifier)
    : m_name(std::move(name))
    , m_version(std::move(version))
    , m_identifier(std::move(identifier))
{
}

PermissionCatalogue AppPlugin::permission_catalogue()
{
    std::vector<std::string> granted { "bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "shell_version" };
    auto commands = granted;
    commands.push_back("set_app_theme");
    return catalogue_granting(std::move(commands), granted);
}

bool AppPlugin::handle(AppHandle&, PluginCall const& call, PluginReply reply)
{
    if (call.command == "version")
        reply(nlohmann::json(m_version));
    else if (call.command == "name")
        reply(nlohmann::json(m_name));
    else if (call.command == "identifier")
        reply(nlohmann::json(m_identifier));
    else
        return false;
    return true;
}

}
