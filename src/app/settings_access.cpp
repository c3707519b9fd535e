#include "app/startup.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"

namespace tessaryn::app {

namespace {

// Without a registered store the settings still load; secrets are simply absent.
class NoCredentials final : public platform::CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string_view) override { return std::nullopt; }
    Result<void> set(std::string_view, std::string_view) override { return fail("No credential store"); }
    Result<void> remove(std::string_view) override { return {}; }
};

}

Config load_saved_settings(shell::AppHandle& app)
{
    auto services = app.try_state<PlatformServices>();
    if (services && services->credentials)
        return load_settings(*services->credentials);
    NoCredentials none;
    return load_settings(none);
}

}
