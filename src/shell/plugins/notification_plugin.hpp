#pragma once

#include "platform/notifier.hpp"
#include "shell/permission_catalogue.hpp"
#include "shell/plugin.hpp"

#include <memory>

namespace tessaryn::shell {

// Desktop notifications for the pages:
//   "plugin:notification|notify" {"options": {"title", "body"?, "icon"?}} → null
//   "plugin:notification|is_permission_granted" {} → true
//   "plugin:notification|request_permission" {} and "…|permission_state" {} → "granted"
// A Linux desktop asks no permission for notifications, so the answers are fixed.
//
//     builder.plugin(std::make_unique<shell::NotificationPlugin>(std::make_shared<platform::LibnotifyNotifier>()));
class NotificationPlugin final : public shell::Plugin {
public:
    explicit NotificationPlugin(std::shared_ptr<platform::Notifier> notifier);

    [[nodiscard]] std::string_view name() const override { return "notification"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static PermissionCatalogue permission_catalogue();
    bool handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply) override;

private:
    void notify(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply);

    std::shared_ptr<platform::Notifier> m_notifier;
};

}
