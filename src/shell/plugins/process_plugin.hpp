#pragma once

#include "base/system/current_process.hpp"
#include "shell/permission_catalogue.hpp"
#include "shell/plugin.hpp"

#include <atomic>
#include <functional>

namespace tessaryn::shell {

// Process control for the pages:
//   "plugin:process|restart" {} → never answers: the program ends and starts again
//   "plugin:process|exit" {"code"?} → ends the program with the code (0 by default)
//
//     builder.plugin(std::make_unique<shell::ProcessPlugin>());
class ProcessPlugin final : public shell::Plugin {
public:
    using Relauncher = std::function<Result<void>(ProcessImage const&)>;

    // The image is captured when the plugin is built, before an update can replace the
    // executable, so that a restart after an update starts the new program.
    explicit ProcessPlugin(Result<ProcessImage> image = capture_current_process(), Relauncher relauncher = {});

    [[nodiscard]] std::string_view name() const override { return "process"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static shell::PermissionCatalogue permission_catalogue();
    bool handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply) override;

private:
    void restart(shell::AppHandle& app, shell::PluginReply const& reply);
    void exit(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply const& reply);

    Result<ProcessImage> m_image;
    Relauncher m_relauncher;
    std::atomic<bool> m_restarting { false };
};

}
