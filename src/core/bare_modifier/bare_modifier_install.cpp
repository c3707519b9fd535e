// The program's install, apart from bare_modifier.cpp so that tests of the monitor do
// not link the recording toggle.
#include "core/bare_modifier/bare_modifier.hpp"
#include "core/hotkey/recording.hpp"

namespace tessaryn {

std::unique_ptr<BareModifierMonitor> install_bare_modifier_monitor(shell::AppHandle& app, BareModifierKey key)
{
    return install_bare_modifier_monitor(app, key, system_monotonic_clock(), [&app] { toggle_recording(app); });
}

}
