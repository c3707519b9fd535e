// The program's install of the monitor: an accepted press toggles the recording.
#include "core/bare_modifier/bare_modifier.hpp"
#include "core/dictation/recording.hpp"

namespace tessaryn {

Result<std::unique_ptr<BareModifierMonitor>> install_bare_modifier_monitor(shell::AppHandle& app, BareModifierKey key)
{
    return install_bare_modifier_monitor(app, key, system_monotonic_clock(), [&app] { toggle_recording(app); });
}

}
