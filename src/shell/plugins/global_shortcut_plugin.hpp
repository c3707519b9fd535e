#pragma once

#include "shell/global_shortcuts.hpp"
#include "shell/permission_catalogue.hpp"
#include "shell/plugin.hpp"

#include <functional>
#include <memory>

namespace tessaryn::shell {

// The global-shortcut plugin. It is the application's shortcut registry (the shell hands
// it out as `AppHandle::global_shortcuts()`, which the combination hotkey uses), kept by a
// backend made at initialisation (XGrabKey in the desktop program), and it gives the pages
//   "plugin:global-shortcut|is_registered" {"shortcut": "CommandOrControl+Shift+K"} → bool
//   "plugin:global-shortcut|register" {"shortcuts": ["…", …]} → null
//   "plugin:global-shortcut|unregister" {"shortcuts": ["…", …]} → null
// Presses of every shortcut go to the backend's one handler. A register call is all or
// nothing: when one shortcut fails, the ones it registered are released again.
//
//     builder.plugin(std::make_unique<shell::GlobalShortcutPlugin>([](shell::AppHandle& app) {
//         return std::make_shared<platform::X11GlobalShortcuts>(…, handler);
//     }));
class GlobalShortcutPlugin final : public shell::Plugin, public shell::GlobalShortcuts {
public:
    using BackendFactory = std::function<std::shared_ptr<shell::GlobalShortcuts>(shell::AppHandle&)>;

    explicit GlobalShortcutPlugin(BackendFactory make_backend);

    [[nodiscard]] std::string_view name() const override { return "global-shortcut"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static PermissionCatalogue permission_catalogue();
    [[nodiscard]] Result<void> init(shell::AppHandle& app) override;
    bool handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply) override;

    [[nodiscard]] Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister_all() override;
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override;
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override;
    [[nodiscard]] platform::KeyReach reach(shell::Shortcut const& shortcut) const override;
    void on_reach_changed(std::function<void()> listener) override;

private:
    BackendFactory m_make_backend;
    std::shared_ptr<shell::GlobalShortcuts> m_backend;
    // Given to the backend once it exists.
    std::function<void()> m_reach_listener;
};

}
