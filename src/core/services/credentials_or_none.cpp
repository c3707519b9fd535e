#include "core/services/credentials_or_none.hpp"

#include "core/services/platform_services.hpp"

namespace tessaryn {

namespace {

    class NoCredentials final : public platform::CredentialStore {
    public:
        Result<std::optional<std::string>> get(std::string_view) override { return std::nullopt; }
        Result<void> set(std::string_view, std::string_view) override { return fail("No credential store"); }
        Result<void> remove(std::string_view) override { return {}; }
    };

}

std::shared_ptr<platform::CredentialStore> credentials_or_none(shell::AppHandle& app)
{
    auto services = app.try_state<PlatformServices>();
    if (services && services->credentials)
        return services->credentials;
    return std::make_shared<NoCredentials>();
}

}
