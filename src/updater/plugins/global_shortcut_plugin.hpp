#pragma once

#include "shell/plugin.hpp"

namespace tessaryn::updater {

// The pages' face of the global shortcuts, over the registry the combination hotkey uses
// (`AppHandle::global_shortcuts()`); presses go to the registry's one handler.
//   "plugin:global-shortcut|is_registered" {"shortcut": "CommandOrControl+Shift+K"} → bool
//   "plugin:global-shortcut|register" {"shortcuts": ["…", …]} → null
//   "plugin:global-shortcut|unregister" {"shortcuts": ["…", …]} → null
// A register call is all or nothing: when one shortcut fails, the ones it registered
// are released again.
//
//     builder.plugin(std::make_unique<updater::GlobalShortcutPlugin>());
class GlobalShortcutPlugin final : public shell::Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "global-shortcut"; }
    bool handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply) override;
};

}
