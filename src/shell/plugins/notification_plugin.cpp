#include "shell/plugins/notification_plugin.hpp"

#include "base/runtime/runtime.hpp"
#include "shell/plugins/plugin_args.hpp"

namespace tessaryn::shell {

namespace {

    constexpr size_t MAX_TEXT_BYTES = 16 * 1024;

    // A text field of the options: absent or null is empty, anything but a string refused.
    Result<std::string> text_field(shell::PluginCall const& call, nlohmann::json const& options, char const* key)
    {
        auto found = options.find(key);
        if (found == options.end() || found->is_null())
            return std::string();
        if (!found->is_string())
            return std::unexpected(invalid_args(call, "options", std::string("`") + key + "` must be a string"));
        auto const& text = found->get_ref<std::string const&>();
        if (text.size() > MAX_TEXT_BYTES)
            return std::unexpected(invalid_args(call, "options", std::string("`") + key + "` is too long"));
        return text;
    }

}

NotificationPlugin::NotificationPlugin(std::shared_ptr<platform::Notifier> notifier)
    : m_notifier(std::move(notifier))
{
}

PermissionCatalogue NotificationPlugin::permission_catalogue()
{
    return catalogue_granting_all({ "batch", "cancel", "check_permissions", "create_channel", "delete_channel",
        "get_active", "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "request_permission", "show" });
}

bool NotificationPlugin::handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply)
{
    if (call.command == "notify")
        notify(app, call, std::move(reply));
    else if (call.command == "is_permission_granted")
        reply(nlohmann::json(true));
    else if (call.command == "request_permission" || call.command == "permission_state")
        reply(nlohmann::json("granted"));
    else
        return false;
    return true;
}

void NotificationPlugin::notify(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply)
{
    auto options = required_arg(call, "options");
    if (!options) {
        reply(std::unexpected(options.error()));
        return;
    }
    if (!(*options)->is_object()) {
        reply(std::unexpected(invalid_args(call, "options", "expected an object")));
        return;
    }
    platform::Notification notification;
    for (auto [key, field] : { std::pair { "title", &notification.title }, std::pair { "body", &notification.body },
             std::pair { "icon", &notification.icon } }) {
        auto text = text_field(call, **options, key);
        if (!text) {
            reply(std::unexpected(text.error()));
            return;
        }
        *field = std::move(*text);
    }
    if (notification.title.empty()) {
        reply(std::unexpected(invalid_args(call, "options", "a notification needs a `title`")));
        return;
    }
    // Showing talks to the notification server over D-Bus: keep it off the main thread.
    app.runtime().spawn([notifier = m_notifier, notification = std::move(notification), reply = std::move(reply)] {
        auto shown = notifier->show(notification);
        reply(shown ? Result<nlohmann::json>(nullptr) : std::unexpected(shown.error()));
    });
}

}
