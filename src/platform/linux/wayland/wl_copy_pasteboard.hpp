#pragma once

#include "platform/pasteboard.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace tessaryn::platform::wayland {

// The clipboard through the compositor's data-control protocol, by the helper program
// wl-copy: it sets the selection without our window having focus (which the HUD never
// has) and serves it from a process of its own until another selection replaces it.
class WlCopyPasteboard final : public Pasteboard {
public:
    // The command that reads the text on standard input and makes it the selection.
    explicit WlCopyPasteboard(
        std::vector<std::string> copy_command = { "wl-copy", "--type", "text/plain;charset=utf-8" });

    [[nodiscard]] bool open() override;
    // The write that follows replaces the whole selection; nothing to do before it.
    void clear_contents() override { }
    [[nodiscard]] bool write_string(std::string_view text) override;

    std::chrono::milliseconds timeout { 2000 };

private:
    std::vector<std::string> m_copy;
};

}
