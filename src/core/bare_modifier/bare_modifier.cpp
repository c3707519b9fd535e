#include "core/bare_modifier/bare_modifier.hpp"

#include "base/log/log.hpp"

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib::bare_modifier";

}

InstalledBareModifierMonitor::InstalledBareModifierMonitor(std::shared_ptr<platform::KeyMonitor> monitors,
    platform::MonitorId monitor, std::shared_ptr<platform::KeyEventHandler> handler)
    : m_monitors(std::move(monitors))
    , m_monitor(monitor)
    , m_handler(std::move(handler))
{
}

InstalledBareModifierMonitor::~InstalledBareModifierMonitor()
{
    remove();
    m_handler.reset();
}

void InstalledBareModifierMonitor::remove()
{
    if (!m_monitor)
        return;
    m_monitors->remove_monitor(*m_monitor);
    m_monitor.reset();
}

Result<std::unique_ptr<BareModifierMonitor>> install_bare_modifier_monitor(
    std::shared_ptr<platform::KeyMonitor> monitors, BareModifierKey key, MonotonicClock clock,
    std::function<void()> trigger)
{
    auto context = std::make_shared<BareModifierHandlerContext>(key, std::move(clock), std::move(trigger));
    auto handler = std::make_shared<platform::KeyEventHandler>(
        [context](platform::KeyEvent const& event) { on_bare_modifier_key(*context, event); });

    auto monitor = monitors ? monitors->add_monitor(handler) : std::nullopt;
    if (!monitor) {
        // The line stays this module's; the caller gets the same reason.
        constexpr char const* NO_MONITOR
            = "NSEvent.addGlobalMonitorForEventsMatchingMask returned null — Accessibility permission may be missing";
        log::error(TARGET, "{}", NO_MONITOR);
        return fail(NO_MONITOR);
    }
    log::info(TARGET, "🎹 Bare modifier monitor installed for {} (keyCode={})", bare_modifier_log_text(key),
        bare_modifier_key_code(key));
    return std::unique_ptr<BareModifierMonitor>(
        std::make_unique<InstalledBareModifierMonitor>(std::move(monitors), *monitor, std::move(handler)));
}

}
