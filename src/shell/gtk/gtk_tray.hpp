#pragma once

// The XEmbed tray: a status icon an X11 tray manager embeds. It gives what the tray needs:
// a tooltip and the icon's own button events.

#include "shell/gtk/check_item_observers.hpp"
#include "shell/gtk/shell_tray.hpp"
#include "shell/tray.hpp"

#include <gtk/gtk.h>

#include <map>
#include <string>

namespace tessaryn::shell {

class GtkShell;

class GtkTray final : public ShellTray {
public:
    GtkTray(GtkShell& shell, TrayConfig config);
    ~GtkTray() override;

    [[nodiscard]] Result<void> build();

    std::string const& id() const override { return m_config.id; }
    [[nodiscard]] Result<void> set_tooltip(std::string_view text) override;
    bool activate_item(std::string_view item_id) override;

    [[nodiscard]] GtkStatusIcon* status_icon() const { return m_icon; }
    [[nodiscard]] GtkWidget* menu() const { return m_menu; }

private:
    [[nodiscard]] Result<GtkWidget*> build_menu(std::vector<MenuEntry> const& entries);
    void menu_event(std::string const& item_id);
    static void on_item_activate(GtkMenuItem*, gpointer self);
    static gboolean on_button(GtkStatusIcon*, GdkEventButton*, gpointer self);
    static void on_popup(GtkStatusIcon*, guint button, guint time, gpointer self);

    GtkShell& m_shell;
    TrayConfig m_config;
    GtkStatusIcon* m_icon { nullptr };
    GtkWidget* m_menu { nullptr };
    std::map<std::string, GtkWidget*, std::less<>> m_items;
    CheckItemObservers m_observers;
};

}
