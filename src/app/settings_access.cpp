#include "app/startup.hpp"
#include "core/settings/settings_store.hpp"

namespace tessaryn::app {

Config load_saved_settings(shell::AppHandle&)
{
    return load_settings_without_secrets();
}

}
