#pragma once

#include "platform/linux/desktop_automation.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaryn::platform::wayland {

// Keys through the desktop portal's RemoteDesktop interface, for compositors with no
// virtual keyboard: a session with a keyboard device, started at start-up (the desktop
// may ask the user then). The token the portal gives to restore the permission is kept
// in `token_file`, so the question comes once where the portal keeps permissions; a
// token the portal rejects is dropped and the question asked again, once. A portal that
// is missing, refuses, or does not answer a request within `request_timeout` (the
// user's answer to the question excepted) gives one warning, and the session is asked
// for again when the next dictation begins.
//
// The keys of a session are key symbols the desktop finds on its own keymap, which no
// program may read: text is not typed this way (the desktop drops what its keymap
// lacks). No program can tell which modifiers the user holds either: every modifier
// key is released before a chord.
class RemoteDesktopKeys final : public DesktopKeys {
public:
    RemoteDesktopKeys(std::filesystem::path token_file, std::chrono::milliseconds request_timeout,
        std::chrono::milliseconds keystroke_wait);
    ~RemoteDesktopKeys() override;
    RemoteDesktopKeys(RemoteDesktopKeys const&) = delete;
    RemoteDesktopKeys& operator=(RemoteDesktopKeys const&) = delete;

    // Starts the session in the background. The desktop's question (a dialog) comes above
    // the parent window, a portal window handle ("wayland:…", "x11:…", or empty).
    void start(std::string parent_window);
    // Asks again for a session that failed.
    void prepare() override;
    // Waits up to the keystroke wait for a session still starting.
    [[nodiscard]] Result<void> press_chord(KeyChord const& chord) override;
    [[nodiscard]] Result<void> type(std::vector<uint32_t> const& keysyms) override;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

}
