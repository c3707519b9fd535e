#pragma once

#include "base/error/error.hpp"
#include "core/bare_modifier/bare_modifier_handler.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "platform/key_monitor.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace tessaryn {

// An installed monitor: the system monitor and the handler it calls. Destroying it
// removes the system monitor first, then lets the handler go.
class InstalledBareModifierMonitor final : public BareModifierMonitor {
public:
    InstalledBareModifierMonitor(std::shared_ptr<platform::KeyMonitor> monitors, platform::MonitorId monitor,
        std::shared_ptr<platform::KeyEventHandler> handler);
    ~InstalledBareModifierMonitor() override;

    // Removes the system monitor; the handler is kept until destruction.
    void remove();
    [[nodiscard]] bool is_installed() const { return m_monitor.has_value(); }

private:
    std::shared_ptr<platform::KeyMonitor> m_monitors;
    std::optional<platform::MonitorId> m_monitor;
    std::shared_ptr<platform::KeyEventHandler> m_handler;
};

// A monitor on the system's key monitor that calls `trigger` for each accepted press of the
// key, or why the system gave none (no monitor, no display, no input extension).
//
//     auto monitor = install_bare_modifier_monitor(services.key_monitor, key, system_monotonic_clock(), toggle);
[[nodiscard]] Result<std::unique_ptr<BareModifierMonitor>> install_bare_modifier_monitor(
    std::shared_ptr<platform::KeyMonitor> monitors, BareModifierKey key, MonotonicClock clock,
    std::function<void()> trigger);

}
