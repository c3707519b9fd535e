#include "shell/gtk/gtk_tray.hpp"

#include "base/log/log.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/tray_check_item.hpp"
#include "shell/gtk/tray_image.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the XEmbed tray every X11 panel hosts.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tessaryn::shell {

namespace {

    constexpr char const* ITEM_ID_KEY = "tessaryn-item-id";
    constexpr char const* UPDATING_KEY = "tessaryn-updating";

    void on_toggled(GtkCheckMenuItem* widget, gpointer item)
    {
        if (!g_object_get_data(G_OBJECT(widget), UPDATING_KEY))
            static_cast<TrayCheckItem*>(item)->note_toggled(gtk_check_menu_item_get_active(widget));
    }

    // A GTK check item that follows the shared item's mark.
    GtkWidget* check_widget(std::shared_ptr<TrayCheckItem> const& shared, CheckItemObservers& observers)
    {
        auto& item = *shared;
        GtkWidget* widget = gtk_check_menu_item_new_with_label(item.label().c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.is_checked());
        gtk_widget_set_sensitive(widget, item.is_enabled());
        g_object_set_data_full(G_OBJECT(widget), ITEM_ID_KEY, g_strdup(item.id().c_str()), g_free);
        g_signal_connect(widget, "toggled", G_CALLBACK(on_toggled), &item);
        observers.observe(shared, [widget](bool checked) {
            g_object_set_data(G_OBJECT(widget), UPDATING_KEY, GINT_TO_POINTER(1));
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked);
            g_object_set_data(G_OBJECT(widget), UPDATING_KEY, nullptr);
        });
        return widget;
    }

}

GtkTray::GtkTray(GtkShell& shell, TrayConfig config)
    : m_shell(shell)
    , m_config(std::move(config))
{
}

GtkTray::~GtkTray()
{
    if (m_icon)
        g_object_unref(m_icon);
    if (m_menu)
        g_object_unref(m_menu);
}

Result<GtkWidget*> GtkTray::build_menu(std::vector<MenuEntry> const& entries)
{
    GtkWidget* menu = gtk_menu_new();
    for (auto const& entry : entries) {
        GtkWidget* widget = nullptr;
        if (auto const* item = std::get_if<MenuItem>(&entry)) {
            widget = gtk_menu_item_new_with_label(item->label.c_str());
            gtk_widget_set_sensitive(widget, item->enabled);
            g_object_set_data_full(G_OBJECT(widget), ITEM_ID_KEY, g_strdup(item->id.c_str()), g_free);
            g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), this);
            m_items[item->id] = widget;
        } else if (auto const* check = std::get_if<std::shared_ptr<CheckMenuItem>>(&entry)) {
            auto shared = std::dynamic_pointer_cast<TrayCheckItem>(*check);
            if (!shared) {
                g_object_ref_sink(menu);
                g_object_unref(menu);
                return fail("A check item of another shell cannot join this menu");
            }
            widget = check_widget(shared, m_observers);
            g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), this);
            m_items[shared->id()] = widget;
        } else if (std::holds_alternative<MenuSeparator>(entry)) {
            widget = gtk_separator_menu_item_new();
        } else {
            auto const& submenu = std::get<MenuSubmenu>(entry);
            auto inner = build_menu(submenu.entries);
            if (!inner) {
                g_object_ref_sink(menu);
                g_object_unref(menu);
                return std::unexpected(inner.error());
            }
            widget = gtk_menu_item_new_with_label(submenu.label.c_str());
            gtk_widget_set_sensitive(widget, submenu.enabled);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), *inner);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    return menu;
}

Result<void> GtkTray::build()
{
    TRY_ASSIGN(pixbuf, decode_tray_png(m_config.icon_png));
    auto menu = build_menu(m_config.menu);
    if (!menu) {
        g_object_unref(pixbuf);
        return std::unexpected(menu.error());
    }
    m_menu = GTK_WIDGET(g_object_ref_sink(*menu));
    m_icon = gtk_status_icon_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    if (!m_icon)
        return fail("Failed to create the tray icon");
    gtk_status_icon_set_name(m_icon, "tessaryn");
    gtk_status_icon_set_tooltip_text(m_icon, m_config.tooltip.c_str());
    g_signal_connect(m_icon, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(m_icon, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(m_icon, "popup-menu", G_CALLBACK(on_popup), this);
    gtk_status_icon_set_visible(m_icon, TRUE);
    return {};
}

Result<void> GtkTray::set_tooltip(std::string_view text)
{
    std::string tooltip(text);
    m_shell.run_on_main_thread([this, tooltip] {
        m_config.tooltip = tooltip;
        if (m_icon)
            gtk_status_icon_set_tooltip_text(m_icon, tooltip.c_str());
    });
    return {};
}

bool GtkTray::activate_item(std::string_view item_id)
{
    auto found = m_items.find(item_id);
    if (found == m_items.end())
        return false;
    gtk_menu_item_activate(GTK_MENU_ITEM(found->second));
    return true;
}

void GtkTray::menu_event(std::string const& item_id)
{
    if (m_config.on_menu_event)
        m_config.on_menu_event(m_shell, item_id);
}

void GtkTray::on_item_activate(GtkMenuItem* item, gpointer self)
{
    auto* tray = static_cast<GtkTray*>(self);
    auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(item), ITEM_ID_KEY));
    if (!id)
        return;
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        // The shell's own mark changes do not count as a choice.
        if (g_object_get_data(G_OBJECT(item), UPDATING_KEY))
            return;
    }
    tray->menu_event(id);
}

gboolean GtkTray::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self)
{
    auto* tray = static_cast<GtkTray*>(self);
    if (!tray->m_config.on_icon_event)
        return FALSE;
    TrayIconEvent icon_event;
    icon_event.kind = event->type == GDK_2BUTTON_PRESS ? TrayIconEvent::Kind::DoubleClick : TrayIconEvent::Kind::Click;
    icon_event.button = event->button == 1 ? MouseButton::Left
        : event->button == 3               ? MouseButton::Right
                                           : MouseButton::Middle;
    icon_event.button_state = event->type == GDK_BUTTON_RELEASE ? MouseButtonState::Up : MouseButtonState::Down;
    tray->m_config.on_icon_event(*tray, icon_event);
    return FALSE;
}

void GtkTray::on_popup(GtkStatusIcon*, guint, guint, gpointer self)
{
    auto* tray = static_cast<GtkTray*>(self);
    gtk_menu_popup_at_pointer(GTK_MENU(tray->m_menu), nullptr);
}

}

G_GNUC_END_IGNORE_DEPRECATIONS
