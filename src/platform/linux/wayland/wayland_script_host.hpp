#pragma once

#include "platform/script_host.hpp"

#include <functional>

namespace tessaryn::platform::wayland {

// The automation sentences in a Wayland session. A compositor tells no client which
// window is in front, so asking for the front application fails (the capture then
// reports none and the paste goes to the focused window, which the HUD never takes);
// activating one fails the same way. The paste keystroke is Ctrl+V through the
// compositor's virtual keyboard; without one it fails, leaving the text on the clipboard.
class WaylandScriptHost final : public ScriptHost {
public:
    using Keystroke = std::function<Result<void>()>;
    // `paste` presses Ctrl+V; empty when the session has no way to.
    explicit WaylandScriptHost(Keystroke paste);

    [[nodiscard]] Result<ScriptProcessExit> run_process(std::string_view source) override;
    [[nodiscard]] std::unique_ptr<InProcessScript> compile(std::string_view source) override;

private:
    friend class WaylandInProcessScript;
    InProcessScriptOutcome send_paste_keystroke();

    Keystroke m_paste;
};

}
