#include "base/log/log.hpp"
#include "core/paste/paste_steps.hpp"

namespace tessaryn::paste {

Result<void> send_paste_keystroke(platform::Automation* automation,
    std::optional<platform::DesktopWindow> const& target, platform::PasteKeystroke keystroke)
{
    if (!automation)
        return fail("No automation of the desktop is set up");
    log::info(TARGET, "Pasting with {} into {}", platform::keystroke_name(keystroke),
        target ? target->app : std::string("the focused window"));
    TRY(automation->paste(target, keystroke));
    log::info(TARGET, "✅ Paste keystroke posted via NSAppleScript (in-process)");
    return {};
}

}
