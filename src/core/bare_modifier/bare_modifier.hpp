#pragma once

#include "base/error/error.hpp"
#include "core/bare_modifier/bare_modifier_handler.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "platform/key_monitor.hpp"
#include "shell/app_handle.hpp"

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

// The installed monitor, or why the system gave none (no display, no input extension).
[[nodiscard]] Result<std::unique_ptr<BareModifierMonitor>> install_bare_modifier_monitor(
    shell::AppHandle& app, BareModifierKey key);
// The same with the clock and the action of an accepted press given (tests).
[[nodiscard]] Result<std::unique_ptr<BareModifierMonitor>> install_bare_modifier_monitor(
    shell::AppHandle& app, BareModifierKey key, MonotonicClock clock, std::function<void()> trigger);

}
