#pragma once

#include "platform/pasteboard.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace tessaryn::platform::wayland {

// The clipboard through the helper program wl-copy, which serves it from a process of
// its own until another selection replaces it. With the compositor's data-control
// protocol it sets the selection from the background; without (GNOME) it shows a
// window of its own for a moment, which takes the focus, sets the selection and gives
// the focus back before wl-copy exits.
class WlCopyPasteboard final : public Pasteboard {
public:
    // The command that reads the text on standard input and makes it the selection; the
    // primary selection adds "--primary" after the program's name.
    explicit WlCopyPasteboard(
        std::vector<std::string> copy_command = { "wl-copy", "--type", "text/plain;charset=utf-8" });

    [[nodiscard]] bool open() override;
    // The write that follows replaces the whole selection; nothing to do before it.
    void clear_contents() override { }
    [[nodiscard]] Result<void> write_string(std::string_view text) override;
    [[nodiscard]] bool write_primary(std::string_view text) override;

    std::chrono::milliseconds timeout { 3000 };
    // Without data-control: how long the desktop may take to give the focus back once
    // wl-copy's window has closed. No client can see where the focus is, and a keystroke
    // sent sooner may reach wl-copy's window instead of the user's.
    std::chrono::milliseconds focus_return { 0 };

private:
    [[nodiscard]] Result<void> copy(std::vector<std::string> const& command, std::string_view text);

    std::vector<std::string> m_copy;
};

}
