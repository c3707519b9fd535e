#pragma once

// `tessaryn --toggle`: a key binding of the desktop's own keyboard settings asks the
// running instance to start or stop a recording. The request is a method of the
// single-instance application's object on the session bus; the asking process starts
// no GTK and opens no window. Its answer is the truth: a request the running side takes
// after its deadline (the program was busy) is dropped, never carried out late, and the
// command says which.

#include "core/bare_modifier/bare_modifier_handler.hpp"
#include "shell/app_handle.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::app {

inline constexpr char const* TOGGLE_OPTION = "--toggle";
inline constexpr char const* TOGGLE_INTERFACE = "com.tessaryn.Toggle";
// How long a request may wait for a busy program before it is dropped.
inline constexpr std::chrono::milliseconds TOGGLE_DEADLINE { 2000 };

// The object path a GApplication with this identifier exports its actions at.
[[nodiscard]] std::string application_object_path(std::string_view identifier);

// The asking side: 0 once the running instance carried the request out; otherwise a line
// on standard error saying what happened, and 1.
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

enum class ToggleOutcome {
    Toggled,
    // Taken after its deadline: dropped.
    Late,
    // Within 250 ms of the last one: dropped.
    TooSoon,
};

// The answer's word on the bus: "toggled", "late", "too-soon".
[[nodiscard]] char const* toggle_outcome_name(ToggleOutcome outcome);
// The running side's decision on a request due by `deadline` (both on the monotonic clock
// the two processes share).
[[nodiscard]] ToggleOutcome decide_toggle_request(
    std::chrono::microseconds deadline, std::chrono::microseconds now, ToggleRequestGate& gate);
// What the command prints for an answer; empty for a request that was carried out.
[[nodiscard]] std::string toggle_answer_text(std::string_view outcome);

// The running side: the method on the program's GTK application; each request carried
// out is one toggle_recording on the main thread, after its answer has been sent.
void install_toggle_service(shell::AppHandle& app);

}
