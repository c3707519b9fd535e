#include "base/log/log.hpp"
#include "core/events/emit.hpp"
#include "core/paste/paste.hpp"
#include "core/paste/paste_steps.hpp"
#include "core/paste/terminal_table.hpp"

#include <chrono>
#include <thread>
#include <tuple>

namespace tessaryn {

namespace {

    // The outcome lines belong to the dictation flow that posted the paste (the hotkey's
    // target); the outcome events tell the pages that listen; the text is in place (or not)
    // either way.
    void report_fallback(shell::AppHandle& app, std::string const& reason)
    {
        log::warn(paste::TARGET, "{}", reason);
        log::warn(log::target::HOTKEY, "Auto-paste failed — text is in clipboard, user can paste manually");
        std::ignore = emit_failure(app, "paste-fallback", FailureKind::ClipboardOnly,
            "Text is in your clipboard. Press Cmd+V to paste manually.");
    }

}

// Shift+Insert pastes the primary selection: it gets the text too, and a primary
// selection that could not be set sends no keystroke (it would paste older text).
void paste_text(shell::AppHandle& app, PlatformServices const& services, std::string text,
    std::optional<platform::DesktopWindow> target)
{
    auto* pasteboard = services.pasteboard.get();
    auto written = paste::write_to_pasteboard(pasteboard, text);
    if (!written) {
        log::error(log::target::HOTKEY, "Clipboard write failed: {}", written.error().message());
        std::ignore = emit_failure(app, "paste-error", FailureKind::PasteFailed, written.error().message());
        return;
    }
    auto const keystroke = paste_keystroke_for(target);
    if (keystroke == platform::PasteKeystroke::ShiftInsert && !pasteboard->write_primary(text)) {
        report_fallback(app, "The primary selection could not be set for Shift+Insert");
        return;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    auto sent = paste::send_paste_keystroke(services.automation.get(), target, keystroke);
    if (!sent) {
        report_fallback(app, sent.error().message());
        return;
    }
    log::info(log::target::HOTKEY, "✅ Paste complete");
}

}
