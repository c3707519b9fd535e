#include "app/startup.hpp"
#include "core/services/credentials_or_none.hpp"
#include "core/settings/settings_store.hpp"

namespace tessaryn::app {

Config load_saved_settings(shell::AppHandle& app)
{
    return load_settings(*credentials_or_none(app));
}

}
