#pragma once

#include "core/services/platform_services.hpp"
#include "platform/automation.hpp"
#include "shell/app_handle.hpp"

#include <optional>
#include <string>

namespace tessaryn {

// Brings the remembered window to the front again; blocks the calling worker.
void activate_target_app(platform::Automation& automation, platform::DesktopWindow const& target);

// On the main thread: the text onto the pasteboard, 50 ms, then the keystroke the target
// window pastes with, sent only while that window has the focus. Without a target the
// keystroke goes to whichever window has it.
// The pasteboard and automation are the services'.
void paste_text(shell::AppHandle& app, PlatformServices const& services, std::string text,
    std::optional<platform::DesktopWindow> target);

}
