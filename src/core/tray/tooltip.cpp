#include "core/settings/hotkey_names.hpp"
#include "core/tray/tray.hpp"

namespace tessaryn {

std::string tray_tooltip_for(HotkeyConfig const& hotkey)
{
    return "Tessaryn \u00B7 " + hotkey_label(hotkey) + " to dictate";
}

}
