#pragma once

#include "platform/opener.hpp"

#include <string>
#include <vector>

namespace tessaryn::platform::linux_impl {

// Opens with the desktop's own tools: xdg-open for addresses, the file manager's
// org.freedesktop.FileManager1.ShowItems to reveal an item (else the desktop's program for
// folders on its folder, or an error when there is none), and the desktop's settings
// program for accessibility. Programs are started with an argument vector (never through
// a shell) and not waited for.
class XdgOpener final : public Opener {
public:
    [[nodiscard]] Result<void> open_url(std::string_view url) override;
    [[nodiscard]] Result<void> reveal(std::filesystem::path const& path) override;
    [[nodiscard]] Result<void> open_accessibility_settings() override;
};

// Starts a program found on PATH and reaps it in the background; the system's error
// text when it cannot be started.
[[nodiscard]] Result<void> spawn_detached(std::vector<std::string> const& argv);

}
