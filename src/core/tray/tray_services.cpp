#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "core/tray/tray.hpp"

namespace tessaryn {

namespace {

// Used when no credential store is registered: no entries, nothing can be stored.
class NoCredentials final : public platform::CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string_view) override { return std::nullopt; }
    Result<void> set(std::string_view, std::string_view) override { return fail("No credential store"); }
    Result<void> remove(std::string_view) override { return {}; }
};

std::shared_ptr<platform::CredentialStore> credentials_of(shell::AppHandle& app)
{
    auto services = app.try_state<PlatformServices>();
    if (services && services->credentials)
        return services->credentials;
    return std::make_shared<NoCredentials>();
}

}

TrayServices tray_services(shell::AppHandle& app, std::span<uint8_t const> icon_png)
{
    auto credentials = credentials_of(app);
    return TrayServices {
        [credentials] { return load_settings(*credentials); },
        [credentials](std::string_view mode_id) { return persist_mode(*credentials, mode_id); },
        MODES,
        icon_png,
    };
}

std::string tray_tooltip(shell::AppHandle& app)
{
    return tray_tooltip_for(load_settings(*credentials_of(app)).hotkey);
}

}
