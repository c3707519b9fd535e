#include "core/services/platform_services.hpp"

namespace tessaryn {

PlatformServices registered_platform_services(shell::AppHandle& app)
{
    auto services = app.try_state<PlatformServices>();
    return services ? *services : PlatformServices {};
}

}
