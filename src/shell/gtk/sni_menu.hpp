#pragma once

// The tray menu exported on the session bus as com.canonical.dbusmenu, for the host of a
// StatusNotifierItem to show. Check items are radio items whose mark follows the shared item.

#include "base/error/error.hpp"
#include "shell/gtk/check_item_observers.hpp"
#include "shell/tray.hpp"

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tessaryn::shell {

class SniMenu {
public:
    static constexpr char const* OBJECT_PATH = "/MenuBar";
    using ChooseHandler = std::function<void(std::string const& item_id)>;

    explicit SniMenu(ChooseHandler on_choose);
    ~SniMenu();
    SniMenu(SniMenu const&) = delete;
    SniMenu& operator=(SniMenu const&) = delete;

    // Builds the items and exports them at OBJECT_PATH.
    [[nodiscard]] Result<void> build(std::vector<MenuEntry> const& entries);
    // Chooses an item as a host's "clicked" event would; false when there is none.
    bool choose(std::string_view item_id);

private:
    [[nodiscard]] Result<void> append(DbusmenuMenuitem* parent, std::vector<MenuEntry> const& entries);
    DbusmenuMenuitem* new_item(std::string const& id, std::string const& label, bool enabled);
    static void on_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

    ChooseHandler m_on_choose;
    DbusmenuServer* m_server { nullptr };
    DbusmenuMenuitem* m_root { nullptr };
    std::map<std::string, DbusmenuMenuitem*, std::less<>> m_items;
    CheckItemObservers m_observers;
};

}
