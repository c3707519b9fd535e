#pragma once

#include "core/audio/active_recording.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "platform/automation.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaryn {

// A value and the mutex that guards it.
template<typename T> struct Guarded {
    std::mutex mutex;
    T value {};
};

// The process-wide state, registered once as managed state and found by type.
struct AppState {
    std::shared_ptr<std::atomic<bool>> is_recording { std::make_shared<std::atomic<bool>>(false) };
    std::shared_ptr<Guarded<std::optional<ActiveRecording>>> recording {
        std::make_shared<Guarded<std::optional<ActiveRecording>>>()
    };
    std::shared_ptr<Guarded<std::string>> current_mode { make_mode("clean-text") };
    // The window that was in front when the recording started: the paste goes back to it.
    std::shared_ptr<Guarded<std::optional<platform::DesktopWindow>>> target_app {
        std::make_shared<Guarded<std::optional<platform::DesktopWindow>>>()
    };
    std::shared_ptr<Guarded<std::unique_ptr<BareModifierMonitor>>> bare_modifier_monitor {
        std::make_shared<Guarded<std::unique_ptr<BareModifierMonitor>>>()
    };

private:
    static std::shared_ptr<Guarded<std::string>> make_mode(char const* initial)
    {
        auto mode = std::make_shared<Guarded<std::string>>();
        mode->value = initial;
        return mode;
    }
};

}
