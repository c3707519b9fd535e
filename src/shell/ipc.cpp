#include "shell/ipc.hpp"

#include "base/json/bounded_json.hpp"
#include "base/log/log.hpp"
#include "shell/event_bus.hpp"

#include <atomic>
#include <memory>

namespace tessaryn::shell {

namespace {

    constexpr char const* LOG_TARGET = "tessaryn_shell::ipc";

    std::optional<uint64_t> usable_id(nlohmann::json const& message)
    {
        if (!message.is_object())
            return std::nullopt;
        auto id = message.find("id");
        if (id == message.end() || !id->is_number_integer())
            return std::nullopt;
        if (id->is_number_unsigned())
            return id->get<uint64_t>() > 0 ? std::optional(id->get<uint64_t>()) : std::nullopt;
        auto value = id->get<int64_t>();
        return value > 0 ? std::optional(static_cast<uint64_t>(value)) : std::nullopt;
    }

    // Answers once, whatever the handler does later, and logs the answer for debugging.
    PluginReply reply_once(uint64_t id, std::string command, IpcReplySink sink)
    {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        return [=](Result<nlohmann::json> result) {
            if (answered->exchange(true))
                return;
            IpcReply reply { id, result.has_value(),
                result ? std::move(*result) : nlohmann::json(result.error().message()),
                result ? std::string() : result.error().kind() };
            log::debug(
                LOG_TARGET, "reply {} {} ok={} {}", id, command, reply.ok, to_json_text(reply.value).substr(0, 300));
            sink(std::move(reply));
        };
    }

}

IpcRouter::IpcRouter(
    AppHandle& app, PermissionSet const& permissions, PluginRegistry const& plugins, CommandDispatcher dispatcher)
    : m_app(app)
    , m_permissions(permissions)
    , m_plugins(plugins)
    , m_dispatcher(std::move(dispatcher))
{
}

void IpcRouter::handle_message(std::string_view text, CallerOrigin const& origin, IpcReplySink sink) const
{
    if (text.size() > MAX_MESSAGE_BYTES) {
        log::warn(LOG_TARGET, "Dropped a page message of {} bytes from {}", text.size(), origin.window_label);
        return;
    }
    auto message = bounded::parse_json_capped(text);
    auto id = usable_id(message);
    if (!id) {
        log::debug(LOG_TARGET, "Dropped a page message without a usable id from {}", origin.window_label);
        return;
    }
    auto reject = [&](std::string text) { sink(IpcReply { *id, false, nlohmann::json(std::move(text)) }); };
    auto command = message.find("cmd");
    if (command == message.end() || !command->is_string())
        return reject("invalid IPC message: missing `cmd`");
    auto args = message.find("args");
    nlohmann::json arguments = nlohmann::json::object();
    if (args != message.end()) {
        if (!args->is_object())
            return reject("invalid IPC message: `args` is not an object");
        arguments = std::move(*args);
    }
    route(*id, command->get<std::string>(), std::move(arguments), origin, sink);
}

void IpcRouter::route(uint64_t id, std::string const& command, nlohmann::json args, CallerOrigin const& origin,
    IpcReplySink const& sink) const
{
    auto reply = reply_once(id, command, sink);
    auto not_found = [&] { reply(fail("Command " + command + " not found")); };
    try {
        if (!command.starts_with("plugin:")) {
            CommandInvocation invocation { command, origin.window_label, std::move(args) };
            if (!m_dispatcher || !m_dispatcher(m_app, invocation, reply))
                not_found();
            return;
        }
        if (!m_permissions.allows(command, origin))
            return reply(fail("Command " + command + " not allowed by ACL"));
        auto name = split_shell_command(command);
        auto* plugin = name ? m_plugins.find(name->plugin) : nullptr;
        if (!plugin)
            return not_found();
        PluginCall call { name->command, origin.window_label, std::move(args) };
        if (!plugin->handle(m_app, call, reply))
            not_found();
    } catch (std::exception const& exception) {
        // Exceptions never cross the bridge: the page gets the text, the program goes on.
        reply(fail(fmt::format("Command {} failed: {}", command, exception.what())));
    } catch (...) {
        reply(fail("Command " + command + " failed"));
    }
}

namespace {

    // A kind is one more argument, only where there is one.
    std::string kind_argument(std::string_view kind)
    {
        return kind.empty() ? std::string() : "," + to_json_text(nlohmann::json(std::string(kind)));
    }

}

std::string resolve_script(IpcReply const& reply)
{
    return fmt::format("window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.resolve({},{},{}{});", reply.id,
        reply.ok ? "true" : "false", to_json_text(reply.value), kind_argument(reply.kind));
}

std::string event_script(std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
{
    return fmt::format("window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event({},{}{});",
        to_json_text(nlohmann::json(std::string(event))), to_json_text(payload), kind_argument(kind));
}

}
