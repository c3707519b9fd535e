#pragma once

// A failed dictation is never silent: the HUD shows the failure for a moment (the page
// draws it from the failure event) and the core then hides it; while the main window is
// hidden, a desktop notification says the same, once per dictation.

#include "platform/notifier.hpp"
#include "shell/app_handle.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn {

inline constexpr std::chrono::milliseconds HUD_FAILURE_SHOWN_FOR { 3000 };

// What the user is told about one failure event.
struct FailureNotice {
    // The dictation has ended (or never started) without a paste: the HUD shows the
    // failure and is hidden afterwards. Otherwise the HUD is already gone.
    bool ends_on_hud { false };
    std::string text;
};

// The notice for an event of the dictation by the failure kind it carries, or none when
// it carries none. The payload is the event's JSON text; the core's error texts are
// shortened where the notice quotes them.
[[nodiscard]] std::optional<FailureNotice> failure_notice(
    std::string_view event, std::string_view kind, std::string const& payload_json);

// The desktop notifier, registered as managed state by the program.
struct FailureNotifier {
    std::shared_ptr<platform::Notifier> notifier;
};

struct FailureNoticeServices {
    // Runs the closure on the main thread after the delay.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> run_later;
    std::shared_ptr<platform::Notifier> notifier;
};

// The runtime's blocking pool for the delay; the notifier of FailureNotifier, if any.
[[nodiscard]] FailureNoticeServices failure_notice_services(shell::AppHandle& app);

// Listens to the dictation's events for the life of the program.
void watch_dictation_failures(shell::AppHandle& app, FailureNoticeServices services);

// Plain text of at most `limit` characters: markup tags dropped, white space collapsed.
[[nodiscard]] std::string plain_short_text(std::string_view text, size_t limit);

}
