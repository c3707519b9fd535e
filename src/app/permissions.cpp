#include "app/context.hpp"

#include "shell/plugins/event_plugin.hpp"
#include "shell/plugins/global_shortcut_plugin.hpp"
#include "shell/plugins/notification_plugin.hpp"
#include "shell/plugins/process_plugin.hpp"
#include "updater/updater_plugin.hpp"

#include <cassert>
#include <set>

namespace tessaryn::app {

namespace {

    using Commands = std::vector<std::string>;

    using shell::catalogue_granting;
    using shell::catalogue_granting_all;

    // "core:window" → "window"; a plugin's catalogue is named after the plugin.
    std::string plugin_of(std::string const& catalogue)
    {
        return catalogue.starts_with("core:") ? catalogue.substr(5) : catalogue;
    }

    // The command a permission "allow-<command>" of a catalogue allows.
    std::optional<std::string> allowed_command(
        shell::PermissionCatalogue const& catalogue, std::string const& permission)
    {
        if (!permission.starts_with("allow-"))
            return std::nullopt;
        for (auto const& command : catalogue.commands) {
            if (shell::allow_permission(command) == permission)
                return command;
        }
        return std::nullopt;
    }

    // Expands "<catalogue>:<permission or set>" into the commands it allows.
    void expand(std::map<std::string, shell::PermissionCatalogue> const& catalogues, std::string const& reference,
        std::set<std::string>& granted)
    {
        auto colon = reference.rfind(':');
        auto catalogue_name = reference.substr(0, colon);
        auto permission = reference.substr(colon + 1);
        auto const& catalogue = catalogues.at(catalogue_name);
        if (permission == "default") {
            for (auto const& entry : catalogue.default_set)
                expand(
                    catalogues, entry.find(':') == std::string::npos ? catalogue_name + ":" + entry : entry, granted);
            return;
        }
        auto command = allowed_command(catalogue, permission);
        assert(command && "a granted permission names a command of its catalogue");
        granted.insert("plugin:" + plugin_of(catalogue_name) + "|" + *command);
    }

}

std::map<std::string, shell::PermissionCatalogue> permission_catalogues()
{
    std::map<std::string, shell::PermissionCatalogue> catalogues;
    catalogues["core"] = { {},
        { "core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
            "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default" } };
    catalogues["core:app"] = shell::AppPlugin::permission_catalogue();
    catalogues["core:event"] = shell::EventPlugin::permission_catalogue();
    catalogues["core:image"] = catalogue_granting_all({ "from_bytes", "from_path", "new", "rgba", "size" });
    catalogues["core:menu"] = catalogue_granting_all({ "append", "create_default", "get", "insert", "is_checked",
        "is_enabled", "items", "new", "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked",
        "set_enabled", "set_icon", "set_text", "text" });
    catalogues["core:path"] = catalogue_granting_all(
        { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory" });
    catalogues["core:resources"] = catalogue_granting_all({ "close" });
    catalogues["core:tray"] = catalogue_granting_all({ "get_by_id", "new", "remove_by_id", "set_icon",
        "set_icon_as_template", "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible" });
    Commands webview_granted { "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size" };
    Commands webview_commands = webview_granted;
    webview_commands.insert(webview_commands.end(), { "create_webview", "set_webview_size", "webview_close" });
    catalogues["core:webview"] = catalogue_granting(webview_commands, webview_granted);
    Commands window_granted { "activity_name", "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
        "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title" };
    Commands window_commands = window_granted;
    window_commands.insert(window_commands.end(), { "set_size", "close", "hide", "show", "set_position", "set_title" });
    catalogues["core:window"] = catalogue_granting(window_commands, window_granted);
    catalogues["global-shortcut"] = shell::GlobalShortcutPlugin::permission_catalogue();
    catalogues["notification"] = shell::NotificationPlugin::permission_catalogue();
    catalogues["process"] = shell::ProcessPlugin::permission_catalogue();
    catalogues["shell"] = { { "execute", "kill", "open", "spawn", "stdin_write" }, { "allow-open" } };
    catalogues["updater"] = updater::UpdaterPlugin::permission_catalogue();
    return catalogues;
}

shell::PermissionSet granted_permissions(std::map<std::string, shell::PermissionCatalogue> const& catalogues)
{
    std::set<std::string> granted;
    for (auto const& reference :
        { "core:default", "global-shortcut:allow-is-registered", "global-shortcut:allow-register",
            "global-shortcut:allow-unregister", "notification:default", "process:default", "updater:default" })
        expand(catalogues, reference, granted);
    shell::PermissionSet set;
    for (auto const& command : granted)
        set.grant(command, shell::Grant { true, { "main", "hud" } });
    return set;
}

}
