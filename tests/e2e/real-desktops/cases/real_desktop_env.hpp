#pragma once

// Which real desktop the test runs in (scripts/test.d/60-real-desktops.sh starts them), and
// small helpers the smoke tests share.

#include "desktop_drivers.hpp"
#include "text_helpers.hpp"

#include <filesystem>
#include <string>

namespace tessaryn::e2e::desktop {

inline bool in_gnome()
{
    return env("XDG_CURRENT_DESKTOP") == "GNOME" && !env("WAYLAND_DISPLAY").empty();
}
inline bool in_kwin()
{
    return env("XDG_CURRENT_DESKTOP") == "KDE" && !env("WAYLAND_DISPLAY").empty();
}
inline bool in_sway()
{
    return !env("SWAYSOCK").empty();
}
inline bool in_x11()
{
    return !env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty();
}

// A file of the test below the environment's folder (removed with it).
inline std::filesystem::path test_file(std::string const& name)
{
    return std::filesystem::path(env("TEST_ENV_DIR")) / name;
}

// Whether the paste target's text ends with TEXT within a few seconds. The tests of one
// suite share the environment: the field keeps what earlier ones typed.
inline bool paste_target_ends_with(std::string const& text)
{
    return wait_until(std::chrono::seconds(5), [&] {
        auto now = read_file(env("PASTE_TARGET_TEXT"));
        return now.size() >= text.size() && now.compare(now.size() - text.size(), text.size(), text) == 0;
    });
}

inline std::string helper(std::string const& name)
{
    return std::string(REAL_DESKTOP_CASES) + "/" + name;
}

}
