#pragma once

#include "shell/plugin.hpp"
#include "updater/plugins/notifier.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace tessaryn::updater {

// The four plugins in the order start-up registers them: notifications, updater, process
// control, global shortcuts. `updater_config` is the context's "updater" entry.
//
//     for (auto& plugin : updater::make_shell_plugins(context.updater_config, std::make_shared<LibnotifyNotifier>()))
//         builder.plugin(std::move(plugin));
[[nodiscard]] std::vector<std::unique_ptr<shell::Plugin>> make_shell_plugins(
    nlohmann::json updater_config, std::shared_ptr<Notifier> notifier);

}
