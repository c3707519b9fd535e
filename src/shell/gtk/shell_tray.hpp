#pragma once

// What the GTK shell needs of each kind of tray it can show.

#include "shell/app_handle.hpp"

#include <string_view>

namespace tessaryn::shell {

class ShellTray : public TrayIcon {
public:
    // Chooses a menu item as a click would; false when the menu has no such item.
    virtual bool activate_item(std::string_view item_id) = 0;
};

}
