#include "shell/plugins/process_plugin.hpp"

#include "base/log/log.hpp"
#include "shell/plugins/plugin_args.hpp"
#include "shell/plugins/relaunch.hpp"

#include <climits>

namespace tessaryn::shell {

namespace {

    constexpr char const* LOG_TARGET = "tessaryn_shell::process";

}

ProcessPlugin::ProcessPlugin(Result<ProcessImage> image, Relauncher relauncher)
    : m_image(std::move(image))
    , m_relauncher(relauncher ? std::move(relauncher) : Relauncher(relaunch_after_exit))
{
}

PermissionCatalogue ProcessPlugin::permission_catalogue()
{
    return catalogue_granting_all({ "exit", "restart" });
}

bool ProcessPlugin::handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply)
{
    if (call.command == "restart")
        restart(app, reply);
    else if (call.command == "exit")
        exit(app, call, reply);
    else
        return false;
    return true;
}

void ProcessPlugin::restart(shell::AppHandle& app, shell::PluginReply const& reply)
{
    if (!m_image) {
        reply(std::unexpected(m_image.error()));
        return;
    }
    // A second request while the first is under way would start the program twice.
    if (m_restarting.exchange(true))
        return;
    if (auto armed = m_relauncher(*m_image); !armed) {
        m_restarting = false;
        log::error(LOG_TARGET, "restart failed: {}", armed.error().message());
        reply(std::unexpected(armed.error()));
        return;
    }
    log::info(LOG_TARGET, "restarting {}", m_image->executable.string());
    app.run_on_main_thread([&app] { app.exit(0); });
}

void ProcessPlugin::exit(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply const& reply)
{
    int code = 0;
    if (auto const* given = optional_arg(call, "code")) {
        if (!given->is_number_integer() || given->get<int64_t>() < INT_MIN || given->get<int64_t>() > INT_MAX) {
            reply(std::unexpected(invalid_args(call, "code", "expected an integer")));
            return;
        }
        code = given->get<int>();
    }
    app.run_on_main_thread([&app, code] { app.exit(code); });
}

}
