#pragma once

#include "base/error/error.hpp"

#include <chrono>
#include <filesystem>
#include <memory>

namespace tessaryn::platform::wayland {

// Key presses through the desktop portal's RemoteDesktop interface, for compositors with
// no virtual keyboard: a session with a keyboard device, started once at start-up (the
// desktop may ask the user then). The token the portal gives to restore the permission is
// kept in `token_file`, so the question comes once; a token the portal rejects is dropped
// and the question asked again, once. A portal that is missing, refuses, or does not
// answer a request within the time-out (the user's answer to the question excepted) gives
// one warning; every keystroke then fails.
class RemoteDesktopKeystroke {
public:
    RemoteDesktopKeystroke(std::filesystem::path token_file, std::chrono::milliseconds timeout);
    ~RemoteDesktopKeystroke();
    RemoteDesktopKeystroke(RemoteDesktopKeystroke const&) = delete;
    RemoteDesktopKeystroke& operator=(RemoteDesktopKeystroke const&) = delete;

    // Starts the session in the background.
    void start();
    // Ctrl+V as key symbols; waits up to the time-out for a session still starting.
    [[nodiscard]] Result<void> press_ctrl_v();

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

}
