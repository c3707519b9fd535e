#include "core/settings/settings_store.hpp"

namespace tessaryn {

// FIXME: stand-ins until the settings store is part of the core (CMakeLists.txt drops
// this file when it is): the default record, and a mode that cannot be stored.
Config load_settings(platform::CredentialStore&)
{
    Config config;
    config.default_mode = "clean-text";
    return config;
}

Result<void> persist_mode(platform::CredentialStore&, std::string_view)
{
    return fail("Failed to persist mode: the settings store is not built yet");
}

}
