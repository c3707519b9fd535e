#include "core/hotkey/bare_modifier_install.hpp"

#include "core/bare_modifier/bare_modifier.hpp"
#include "core/dictation/recording.hpp"
#include "core/services/platform_services.hpp"

namespace tessaryn {

Result<std::unique_ptr<BareModifierMonitor>> install_toggle_bare_modifier(shell::AppHandle& app, BareModifierKey key)
{
    return install_bare_modifier_monitor(registered_platform_services(app).key_monitor, key, system_monotonic_clock(),
        [&app] { toggle_recording(app); });
}

}
