#pragma once

// The tray as a StatusNotifierItem: the item object on the session bus, registered with
// org.kde.StatusNotifierWatcher, and its menu as com.canonical.dbusmenu (sni_menu.hpp).
// When the watcher leaves the bus and another one takes the name, the item registers again.

#include "shell/gtk/shell_tray.hpp"
#include "shell/gtk/sni_menu.hpp"
#include "shell/gtk/tray_image.hpp"
#include "shell/tray.hpp"

#include <gio/gio.h>

#include <string>
#include <vector>

namespace tessaryn::shell {

class SniTray final : public ShellTray {
public:
    static constexpr char const* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
    static constexpr char const* OBJECT_PATH = "/StatusNotifierItem";

    SniTray(AppHandle& app, TrayConfig config, GDBusConnection* bus);
    ~SniTray() override;

    // Exports the item and its menu and registers with the watcher; fails when any of it fails.
    [[nodiscard]] Result<void> build();

    std::string const& id() const override { return m_config.id; }
    [[nodiscard]] Result<void> set_tooltip(std::string_view text) override;
    bool activate_item(std::string_view item_id) override;

private:
    [[nodiscard]] Result<void> own_item_name();
    [[nodiscard]] Result<void> export_item();
    [[nodiscard]] Result<void> register_with_watcher();
    void register_again();
    void icon_event(MouseButton button);
    void emit_signal(char const* name, GVariant* parameters = nullptr);
    [[nodiscard]] GVariant* property(std::string_view name) const;

    static void on_method_call(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get_property(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* property, GError** error, gpointer self);
    static void on_watcher_appeared(GDBusConnection*, char const* name, char const* owner, gpointer self);
    static void on_watcher_vanished(GDBusConnection*, char const* name, gpointer self);

    AppHandle& m_app;
    TrayConfig m_config;
    GDBusConnection* m_bus;
    SniMenu m_menu;
    std::string m_bus_name;
    std::vector<ArgbPixmap> m_pixmaps;
    guint m_registration { 0 };
    guint m_watch { 0 };
    bool m_owns_name { false };
    bool m_watcher_gone { false };
};

}
