#include "app/program_credential_store.hpp"

#include "core/settings/keyring_or_file_store.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"

namespace tessaryn::app {

std::shared_ptr<platform::CredentialStore> program_credential_store()
{
    return std::make_shared<KeyringOrFileStore>(std::make_shared<platform::linux_impl::SecretServiceStore>());
}

}
