#include "paste_target.hpp"

#include "../cases/text_helpers.hpp"
#include "driver_process.hpp"
#include "platform/linux/x11/x11_display.hpp"
#include "platform/linux/x11/x11_windows.hpp"

#include <thread>

namespace tessaryn::e2e {

std::string front_class()
{
    auto front = platform::X11Windows().front_window();
    return front ? front->app : "";
}

std::optional<platform::DesktopWindow> newest_window_of(std::string const& name)
{
    auto display = platform::X11Display::open();
    if (!display)
        return std::nullopt;
    // _NET_CLIENT_LIST is oldest first.
    std::optional<platform::DesktopWindow> newest;
    for (auto window : platform::client_list(*display)) {
        auto facts = platform::window_class(*display, window);
        if (facts && (facts->class_name == name || facts->name == name))
            newest = platform::DesktopWindow { window, facts->class_name, facts->name };
    }
    return newest;
}

std::string activate_application(std::string const& name, int attempts, std::chrono::milliseconds pause)
{
    platform::X11Windows windows;
    std::string refusal = name + " has no window";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(pause);
        auto window = newest_window_of(name);
        if (!window)
            continue;
        auto activated = windows.activate(*window);
        if (activated)
            return "";
        refusal = activated.error().message();
    }
    return refusal;
}

std::string focus_empty_paste_target(int attempts, std::chrono::milliseconds timeout)
{
    if (auto refusal = activate_application("PasteTarget", attempts); !refusal.empty())
        return refusal;
    press_keys({ { "Control_L", "down" }, { "a", "tap" }, { "Control_L", "up" }, { "Delete", "tap" } });
    return wait_for_pasted("", timeout) ? "" : "the paste target's field did not empty";
}

bool wait_for_pasted(std::string const& text, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (read_file(env("PASTE_TARGET_TEXT")) == text)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}
