#pragma once

#include "shell/plugin.hpp"
#include "updater/plugins/global_shortcut_plugin.hpp"
#include "updater/plugins/notifier.hpp"

#include <memory>
#include <vector>

namespace tessaryn::updater {

// The four plugins in the order start-up registers them: notifications, updater, process
// control, global shortcuts (with the shortcut backend `make_shortcuts` builds at
// initialisation).
//
//     for (auto& plugin : updater::make_shell_plugins(std::make_shared<LibnotifyNotifier>(), make_x11_shortcuts))
//         builder.plugin(std::move(plugin));
[[nodiscard]] std::vector<std::unique_ptr<shell::Plugin>> make_shell_plugins(
    std::shared_ptr<Notifier> notifier, GlobalShortcutPlugin::BackendFactory make_shortcuts);

}
