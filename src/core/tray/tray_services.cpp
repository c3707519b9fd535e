#include "core/services/credentials_or_none.hpp"
#include "core/settings/settings_store.hpp"
#include "core/tray/tray.hpp"

namespace tessaryn {

TrayServices tray_services(shell::AppHandle& app, std::span<uint8_t const> icon_png)
{
    auto credentials = credentials_or_none(app);
    return TrayServices {
        [] { return load_settings_without_secrets(); },
        [credentials](std::string_view mode_id) { return persist_mode(*credentials, mode_id); },
        MODES,
        icon_png,
    };
}

}
