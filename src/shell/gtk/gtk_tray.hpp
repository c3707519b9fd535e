#pragma once

// The tray on X11: an XEmbed status icon. It gives what the tray needs and the
// indicator protocol does not: a tooltip and the icon's own button events. Without a
// tray host the icon simply stays unembedded.

#include "shell/app_handle.hpp"
#include "shell/tray.hpp"

#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace tessaryn::shell {

class GtkShell;

class GtkCheckItem final : public CheckMenuItem {
public:
    GtkCheckItem(GtkShell& shell, std::string id, std::string label, bool enabled, bool checked);
    ~GtkCheckItem() override;

    std::string const& id() const override { return m_id; }
    std::string const& label() const override { return m_label; }
    bool is_checked() const override { return m_checked; }
    Result<void> set_checked(bool checked) override;

    [[nodiscard]] GtkWidget* widget() const { return m_widget; }
    void note_toggled(bool checked) { m_checked = checked; }

private:
    GtkShell& m_shell;
    std::string m_id;
    std::string m_label;
    GtkWidget* m_widget;
    std::atomic<bool> m_checked;
};

class GtkTray final : public TrayIcon {
public:
    GtkTray(GtkShell& shell, TrayConfig config);
    ~GtkTray() override;

    Result<void> build();

    std::string const& id() const override { return m_config.id; }
    Result<void> set_tooltip(std::string_view text) override;

    bool activate_item(std::string_view item_id);
    [[nodiscard]] GtkStatusIcon* status_icon() const { return m_icon; }
    [[nodiscard]] GtkWidget* menu() const { return m_menu; }

private:
    Result<GtkWidget*> build_menu(std::vector<MenuEntry> const& entries);
    void menu_event(std::string const& item_id);
    static void on_item_activate(GtkMenuItem*, gpointer self);
    static gboolean on_button(GtkStatusIcon*, GdkEventButton*, gpointer self);
    static void on_popup(GtkStatusIcon*, guint button, guint time, gpointer self);

    GtkShell& m_shell;
    TrayConfig m_config;
    GtkStatusIcon* m_icon { nullptr };
    GtkWidget* m_menu { nullptr };
    std::map<std::string, GtkWidget*, std::less<>> m_items;
};

}
