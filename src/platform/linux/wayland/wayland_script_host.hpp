#pragma once

#include "platform/script_host.hpp"

#include <functional>

namespace tessaryn::platform::wayland {

// The automation sentences in a Wayland session. The front application is the app_id of
// the activated window where the compositor lists its windows (foreign-toplevel), and
// activating one activates its newest window; elsewhere no client may know, so asking
// fails (the capture then reports none and the paste goes to the focused window, which
// the HUD never takes) and so does activating. The paste keystroke is Ctrl+V through the
// compositor's virtual keyboard; without one it fails, leaving the text on the clipboard.
class WaylandScriptHost final : public ScriptHost {
public:
    using Keystroke = std::function<Result<void>()>;
    struct Windows {
        std::function<Result<std::string>()> front_app_id;
        std::function<Result<void>(std::string const& app_id)> activate;
    };
    // Our own windows' app_id; reported as the product's name, which the capture discards.
    static constexpr char const* OWN_APP_ID = "tessaryn";

    // `paste` presses Ctrl+V; empty when the session has no way to. Empty window
    // functions: the compositor does not list its windows.
    explicit WaylandScriptHost(Keystroke paste, Windows windows = {});

    [[nodiscard]] Result<ScriptProcessExit> run_process(std::string_view source) override;
    [[nodiscard]] std::unique_ptr<InProcessScript> compile(std::string_view source) override;

private:
    InProcessScriptOutcome send_paste_keystroke();

    Keystroke m_paste;
    Windows m_windows;
};

}
