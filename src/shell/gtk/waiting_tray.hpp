#pragma once

// The tray while the desktop shows none: a panel often starts after the programs of the
// session. It keeps watching: a StatusNotifierWatcher that appears on the session bus gets
// the item, and on X11 the XEmbed icon waits for a tray manager (GTK docks it when the
// manager announces itself with its MANAGER message). The first that shows the icon is
// kept and the other watch ends.

#include "shell/gtk/shell_tray.hpp"
#include "shell/tray.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace tessaryn::shell {

class GtkShell;
class GtkTray;
class SniTray;

class WaitingTray final : public ShellTray {
public:
    WaitingTray(GtkShell& shell, TrayConfig config, bool xembed);
    ~WaitingTray() override;
    WaitingTray(WaitingTray const&) = delete;
    WaitingTray& operator=(WaitingTray const&) = delete;

    // Starts both watches; fails only when the waiting XEmbed icon cannot be made.
    [[nodiscard]] Result<void> start();

    std::string const& id() const override { return m_config.id; }
    // Once an icon has been shown: a panel that goes away later may come back.
    bool is_shown() const override { return m_shown; }
    [[nodiscard]] Result<void> set_tooltip(std::string_view text) override;
    bool activate_item(std::string_view item_id) override;

private:
    void watcher_appeared();
    void xembed_embedded();
    ShellTray* shown_tray() const;
    static void on_watcher_appeared(GDBusConnection*, char const* name, char const* owner, gpointer self);
    static void on_embedded(GObject*, GParamSpec*, gpointer self);

    GtkShell& m_shell;
    TrayConfig m_config;
    bool m_xembed_possible;
    GDBusConnection* m_bus { nullptr };
    guint m_watch { 0 };
    std::shared_ptr<GtkTray> m_xembed;
    gulong m_embedded_handler { 0 };
    std::shared_ptr<SniTray> m_sni;
    bool m_shown { false };
};

}
