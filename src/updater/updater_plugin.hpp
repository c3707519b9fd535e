#pragma once

#include "shell/permission_catalogue.hpp"
#include "shell/plugin.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace tessaryn::updater {

// The updater's path for the pages:
//   "plugin:updater|check" {} → null, or {"rid", "version", "currentVersion", "date", "body", "available": true}
//   "plugin:updater|download_and_install" {"rid"} → null once the new program is in place
//   "plugin:updater|configured" {} → whether this build can install updates at all
// A build without a usable public key could only offer updates that fail their signature
// check, so its check answers null (no update) and says why in the log, once.
// Both run on the task runtime; the page restarts the program afterwards. The endpoints
// and public key are the application context's "updater" entry, read at initialisation.
//
//     builder.plugin(std::make_unique<updater::UpdaterPlugin>());
class UpdaterPlugin final : public shell::Plugin {
public:
    // `executable` is the file an update replaces: this program's own, found through
    // /proc/self/exe, by default.
    explicit UpdaterPlugin(
        std::filesystem::path executable = running_executable(), std::string current_version = TESSARYN_VERSION);
    ~UpdaterPlugin() override;

    [[nodiscard]] std::string_view name() const override { return "updater"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static shell::PermissionCatalogue permission_catalogue();
    [[nodiscard]] Result<void> init(shell::AppHandle& app) override;
    bool handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply) override;

    // This program's executable, or an empty path when it cannot be found.
    [[nodiscard]] static std::filesystem::path running_executable();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}
