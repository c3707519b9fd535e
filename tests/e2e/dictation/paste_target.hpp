#pragma once

// The test desktop's front application and its paste target (scripts/test-env's
// paste-target: an editor whose text is mirrored into $PASTE_TARGET_TEXT).

#include "platform/automation.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace tessaryn::e2e {

// The WM_CLASS of the application in front, empty when none is.
std::string front_class();
// The newest window whose WM_CLASS class or instance is `name`.
std::optional<platform::DesktopWindow> newest_window_of(std::string const& name);
// Brings the newest window of an application to the front, asking again while the window manager refuses (it
// may still be handing the focus elsewhere). Empty on success, else the last refusal.
std::string activate_application(
    std::string const& name, int attempts = 4, std::chrono::milliseconds pause = std::chrono::milliseconds(300));
// Waits until the paste target's field holds exactly `text`.
bool wait_for_pasted(std::string const& text, std::chrono::milliseconds timeout = std::chrono::seconds(15));
// The paste target in front with an empty field; empty on success, else what failed.
std::string focus_empty_paste_target(int attempts = 1, std::chrono::milliseconds timeout = std::chrono::seconds(15));

}
