#pragma once

#include "platform/key_monitor.hpp"

namespace tessaryn::platform::wayland {

// A Wayland session without an X server: no client may watch the keyboard, so no
// monitor is ever given (the bare-modifier install reports it and start-up goes on).
class AbsentKeyMonitor final : public KeyMonitor {
public:
    [[nodiscard]] std::optional<MonitorId> add_monitor(std::shared_ptr<KeyEventHandler>) override
    {
        return std::nullopt;
    }
    void remove_monitor(MonitorId) override { }
    [[nodiscard]] KeyReach reach() const override { return KeyReach::Nowhere; }
};

}
