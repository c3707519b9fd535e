#include "shell/gtk/sni_menu.hpp"

#include "shell/gtk/tray_check_item.hpp"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

namespace tessaryn::shell {

namespace {

    constexpr char const* ITEM_ID_KEY = "tessaryn-item-id";

    int toggle_state(bool checked)
    {
        return checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED;
    }

}

SniMenu::SniMenu(ChooseHandler on_choose)
    : m_on_choose(std::move(on_choose))
{
}

SniMenu::~SniMenu()
{
    if (m_server)
        g_object_unref(m_server);
    if (m_root)
        g_object_unref(m_root);
}

DbusmenuMenuitem* SniMenu::new_item(std::string const& id, std::string const& label, bool enabled)
{
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, label.c_str());
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
    if (!id.empty()) {
        g_object_set_data_full(G_OBJECT(item), ITEM_ID_KEY, g_strdup(id.c_str()), g_free);
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_activated), this);
        m_items[id] = item;
    }
    return item;
}

Result<void> SniMenu::append(DbusmenuMenuitem* parent, std::vector<MenuEntry> const& entries)
{
    for (auto const& entry : entries) {
        DbusmenuMenuitem* item = nullptr;
        if (auto const* plain = std::get_if<MenuItem>(&entry)) {
            item = new_item(plain->id, plain->label, plain->enabled);
        } else if (auto const* check = std::get_if<std::shared_ptr<CheckMenuItem>>(&entry)) {
            auto shared = std::dynamic_pointer_cast<TrayCheckItem>(*check);
            if (!shared)
                return fail("A check item of another shell cannot join this menu");
            item = new_item(shared->id(), shared->label(), shared->is_enabled());
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_RADIO);
            dbusmenu_menuitem_property_set_int(
                item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE, toggle_state(shared->is_checked()));
            m_observers.observe(shared, [item](bool checked) {
                dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE, toggle_state(checked));
            });
        } else if (std::holds_alternative<MenuSeparator>(entry)) {
            item = dbusmenu_menuitem_new();
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            auto const& submenu = std::get<MenuSubmenu>(entry);
            item = new_item({}, submenu.label, submenu.enabled);
            dbusmenu_menuitem_property_set(
                item, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY, DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
            if (auto inner = append(item, submenu.entries); !inner) {
                g_object_unref(item);
                return inner;
            }
        }
        // The parent takes its own reference.
        dbusmenu_menuitem_child_append(parent, item);
        g_object_unref(item);
    }
    return {};
}

Result<void> SniMenu::build(std::vector<MenuEntry> const& entries)
{
    m_root = dbusmenu_menuitem_new();
    TRY(append(m_root, entries));
    m_server = dbusmenu_server_new(OBJECT_PATH);
    if (!m_server)
        return fail("Failed to export the tray menu");
    dbusmenu_server_set_root(m_server, m_root);
    return {};
}

bool SniMenu::choose(std::string_view item_id)
{
    auto found = m_items.find(item_id);
    if (found == m_items.end())
        return false;
    dbusmenu_menuitem_handle_event(found->second, DBUSMENU_MENUITEM_EVENT_ACTIVATED, nullptr, 0);
    return true;
}

void SniMenu::on_activated(DbusmenuMenuitem* item, guint, gpointer self)
{
    auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(item), ITEM_ID_KEY));
    auto* menu = static_cast<SniMenu*>(self);
    if (id && menu->m_on_choose)
        menu->m_on_choose(id);
}

}
