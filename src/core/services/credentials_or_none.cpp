#include "core/services/credentials_or_none.hpp"

#include "core/services/platform_services.hpp"

namespace tessaryn {

namespace {

    class NoCredentials final : public platform::CredentialStore {
    public:
        std::vector<platform::CredentialLookup> get_all(std::span<std::string_view const> accounts) override
        {
            return std::vector<platform::CredentialLookup>(accounts.size(), std::nullopt);
        }
        platform::CredentialResult<void> set(std::string_view, std::string_view, platform::UnlockPrompt) override
        {
            return platform::credential_failure(platform::CredentialProblem::Failed, "No credential store");
        }
        platform::CredentialResult<void> remove(std::string_view) override { return {}; }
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
