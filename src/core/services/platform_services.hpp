#pragma once

#include "platform/audio_input.hpp"
#include "platform/automation.hpp"
#include "platform/credential_store.hpp"
#include "platform/key_monitor.hpp"
#include "platform/opener.hpp"
#include "platform/pasteboard.hpp"
#include "shell/app_handle.hpp"

#include <memory>

namespace tessaryn {

// The platform facilities the core reaches through the application handle. Registered
// once as managed state: the Linux implementations in the program, doubles in tests.
struct PlatformServices {
    std::shared_ptr<platform::CredentialStore> credentials;
    std::shared_ptr<platform::Automation> automation;
    std::shared_ptr<platform::Pasteboard> pasteboard;
    std::shared_ptr<platform::Opener> opener;
    std::shared_ptr<platform::AudioInput> audio;
    std::shared_ptr<platform::KeyMonitor> key_monitor;
};

// The registered services, or none of them. The entry points (a hotkey's toggle, the
// installers) read them once and hand them to what they start.
[[nodiscard]] PlatformServices registered_platform_services(shell::AppHandle& app);

}
