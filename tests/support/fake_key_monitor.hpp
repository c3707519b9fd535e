#pragma once

#include "platform/key_monitor.hpp"

#include <map>
#include <memory>

namespace tessaryn::test_support {

// A key monitor that delivers the events the test sends to every installed handler.
// With `available` false it gives no monitor, as a system without the permission does.
class FakeKeyMonitor final : public platform::KeyMonitor {
public:
    [[nodiscard]] std::optional<platform::MonitorId> add_global_flags_changed_monitor(
        std::shared_ptr<platform::FlagsChangedHandler> handler) override
    {
        if (!available)
            return std::nullopt;
        m_handlers.emplace(++m_next, std::move(handler));
        return m_next;
    }

    void remove_monitor(platform::MonitorId monitor) override { m_handlers.erase(monitor); }

    void send(uint16_t key_code, uint64_t flags)
    {
        platform::FlagsChangedEvent event { key_code, flags };
        auto handlers = m_handlers;
        for (auto& [id, handler] : handlers)
            (*handler)(&event);
    }

    [[nodiscard]] size_t installed() const { return m_handlers.size(); }

    bool available { true };

private:
    std::map<platform::MonitorId, std::shared_ptr<platform::FlagsChangedHandler>> m_handlers;
    platform::MonitorId m_next { 0 };
};

}
