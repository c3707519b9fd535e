#include "base/log/log.hpp"
#include "core/events/emit.hpp"
#include "core/paste/paste.hpp"
#include "core/paste/paste_steps.hpp"
#include "core/services/platform_services.hpp"

#include <chrono>
#include <thread>
#include <tuple>

namespace tessaryn {

namespace {

    // The outcome lines belong to the dictation flow that posted the paste.
    constexpr std::string_view HOTKEY_TARGET = "tessaryn_lib::hotkey";

}

// The outcome events tell the pages that listen; the text is in place (or not) either way.
void paste_text(shell::AppHandle& app, std::string text)
{
    auto services = app.try_state<PlatformServices>();
    auto written = paste::write_to_pasteboard(services ? services->pasteboard.get() : nullptr, text);
    if (!written) {
        log::error(HOTKEY_TARGET, "Clipboard write failed: {}", written.error().message());
        std::ignore = emit_str(app, "paste-error", written.error().message());
        return;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    if (auto sent = paste::send_paste_keystroke(services ? services->scripts.get() : nullptr); !sent) {
        log::warn(paste::TARGET, "{}", sent.error().message());
        log::warn(HOTKEY_TARGET, "Auto-paste failed — text is in clipboard, user can paste manually");
        std::ignore = emit_str(app, "paste-fallback", "Text is in your clipboard. Press Cmd+V to paste manually.");
        return;
    }
    log::info(HOTKEY_TARGET, "✅ Paste complete");
}

}
