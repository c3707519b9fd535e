#pragma once

#include "platform/script_host.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace tessaryn::platform {

class X11Display;

// The automation sentences on X11: the frontmost application is the WM_CLASS class of the
// window _NET_ACTIVE_WINDOW names; "activate" asks the window manager to activate the
// newest window of that class in _NET_CLIENT_LIST; the paste keystroke is Ctrl+V through
// XTest. It keeps one connection of its own, opened again after the server went away.
// Outcomes are shaped like osascript's and NSAppleScript's: a failed run exits with
// status 1 and a message on standard error; a failed in-process script reports an error
// number, message and brief message.
class X11ScriptHost final : public ScriptHost {
public:
    X11ScriptHost();
    ~X11ScriptHost() override;

    [[nodiscard]] Result<ScriptProcessExit> run_process(std::string_view source) override;
    [[nodiscard]] std::unique_ptr<InProcessScript> compile(std::string_view source) override;

    // How long "activate" waits for the window manager to make the window active.
    std::chrono::milliseconds activation_timeout { 500 };

private:
    // The connection, reopened when there is none or it died; null without a display.
    X11Display* display();
    InProcessScriptOutcome send_paste_keystroke();
    ScriptProcessExit frontmost_application();
    ScriptProcessExit activate(std::string const& name);
    // The window asked to come to the front, or why it could not be asked.
    std::variant<unsigned long, ScriptProcessExit> request_activation(std::string const& name);
    // Whether the window is in front; empty when it or the connection went away.
    std::optional<bool> is_active(unsigned long window);

    // Guards the connection: Xlib calls on it, and its reopening.
    std::mutex m_mutex;
    std::unique_ptr<X11Display> m_display;
};

}
