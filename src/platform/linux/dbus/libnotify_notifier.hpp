#pragma once

#include "platform/notifier.hpp"

#include <mutex>

namespace tessaryn::platform {

// Notifications through libnotify (the desktop's notification server on D-Bus).
class LibnotifyNotifier final : public Notifier {
public:
    LibnotifyNotifier() = default;
    ~LibnotifyNotifier() override;

    [[nodiscard]] Result<void> show(Notification const& notification) override;

private:
    std::mutex m_mutex;
    bool m_initialised { false };
};

}
