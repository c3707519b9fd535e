#pragma once

#include "platform/script_host.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace tessaryn::platform::wayland {

// The automation sentences in a Wayland session. A compositor tells no client which
// window is in front, so asking for the front application fails (the capture then
// reports none and the paste goes to the focused window, which the HUD never takes);
// activating one fails the same way. The paste keystroke is Ctrl+V through the
// compositor's virtual keyboard, sent by a helper program (wtype); with no keystroke
// command it fails, leaving the text on the clipboard.
class WaylandScriptHost final : public ScriptHost {
public:
    // `keystroke` is the command that presses Ctrl+V; empty when the session has none.
    explicit WaylandScriptHost(std::vector<std::string> keystroke);

    // wtype pressing Ctrl, v, and releasing Ctrl.
    [[nodiscard]] static std::vector<std::string> wtype_paste_command();

    [[nodiscard]] Result<ScriptProcessExit> run_process(std::string_view source) override;
    [[nodiscard]] std::unique_ptr<InProcessScript> compile(std::string_view source) override;

    std::chrono::milliseconds keystroke_timeout { 2000 };

private:
    friend class WaylandInProcessScript;
    InProcessScriptOutcome send_paste_keystroke();

    std::vector<std::string> m_keystroke;
};

}
