#pragma once

#include "platform/key_monitor.hpp"

#include <map>
#include <memory>

namespace tessaryn::test_support {

// A key monitor that delivers the events the test sends to every installed handler.
// With `available` false it gives no monitor, as a system without the permission does.
class FakeKeyMonitor final : public platform::KeyMonitor {
public:
    [[nodiscard]] std::optional<platform::MonitorId> add_monitor(
        std::shared_ptr<platform::KeyEventHandler> handler) override
    {
        if (!available)
            return std::nullopt;
        m_handlers.emplace(++m_next, std::move(handler));
        return m_next;
    }

    void remove_monitor(platform::MonitorId monitor) override { m_handlers.erase(monitor); }
    [[nodiscard]] platform::KeyReach reach() const override { return keys_reach; }

    void send(platform::KeyEvent const& event)
    {
        auto handlers = m_handlers;
        for (auto& [id, handler] : handlers)
            (*handler)(event);
    }
    // A press and a release of a watched key on a layout where it is no level-3 shift.
    void tap(platform::WatchedKey key)
    {
        send({ key, true, false, false });
        send({ key, false, false, false });
    }

    [[nodiscard]] size_t installed() const { return m_handlers.size(); }

    bool available { true };
    platform::KeyReach keys_reach { platform::KeyReach::AllWindows };

private:
    std::map<platform::MonitorId, std::shared_ptr<platform::KeyEventHandler>> m_handlers;
    platform::MonitorId m_next { 0 };
};

}
