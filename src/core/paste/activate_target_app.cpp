#include "base/log/log.hpp"
#include "core/paste/paste.hpp"
#include "core/paste/paste_steps.hpp"

#include <chrono>
#include <thread>

namespace tessaryn {

void activate_target_app(platform::Automation& automation, platform::DesktopWindow const& target)
{
    if (auto activated = automation.activate(target); !activated) {
        log::warn(paste::TARGET, "Could not reactivate '{}': {}", target.app, activated.error().message());
        return;
    }
    log::info(paste::TARGET, "🎯 Reactivated target app: {}", target.app);
    // Give the window time to take the focus it was given before the keystroke.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}
