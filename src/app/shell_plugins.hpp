#pragma once

#include "platform/notifier.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins/global_shortcut_plugin.hpp"

#include <memory>
#include <vector>

namespace tessaryn::app {

// The four plugins in the order start-up registers them: notifications, updater, process
// control, global shortcuts (with the shortcut backend `make_shortcuts` builds at
// initialisation).
//
//     for (auto& plugin : app::make_shell_plugins(std::make_shared<LibnotifyNotifier>(), make_x11_shortcuts))
//         builder.plugin(std::move(plugin));
[[nodiscard]] std::vector<std::unique_ptr<shell::Plugin>> make_shell_plugins(
    std::shared_ptr<platform::Notifier> notifier, shell::GlobalShortcutPlugin::BackendFactory make_shortcuts);

}
