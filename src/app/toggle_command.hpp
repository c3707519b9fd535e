#pragma once

// `tessaryn --toggle`: a key binding of the desktop's own keyboard settings asks the
// running instance to start or stop a recording. The request is an action of the
// single-instance application, activated over the session bus; the asking process
// starts no GTK and opens no window.

#include "core/bare_modifier/bare_modifier_handler.hpp"
#include "shell/app_handle.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::app {

inline constexpr char const* TOGGLE_OPTION = "--toggle";
inline constexpr char const* TOGGLE_ACTION = "toggle-recording";

// The object path a GApplication with this identifier exports its actions at.
[[nodiscard]] std::string application_object_path(std::string_view identifier);

// The asking side: 0 once the running instance took the request; otherwise a line on
// standard error and 1.
[[nodiscard]] int request_toggle(std::string_view identifier);

// Requests from a key held down or pressed twice by mistake come in bursts: like the
// bare-modifier key, at most one toggle per 250 ms.
class ToggleRequestGate {
public:
    explicit ToggleRequestGate(MonotonicClock clock);
    [[nodiscard]] bool accept();

private:
    MonotonicClock m_clock;
    std::optional<std::chrono::nanoseconds> m_last;
};

// The running side: the action on the program's GTK application; each accepted request
// is one toggle_recording on the main thread.
void install_toggle_action(shell::AppHandle& app);

}
