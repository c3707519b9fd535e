#pragma once

#include "platform/linux/desktop_automation.hpp"

#include <memory>

#include <chrono>

namespace tessaryn::platform {

class SharedX11Display;

// The X11 desktop's windows through the window manager (EWMH): the front window is the
// one _NET_ACTIVE_WINDOW names, with its WM_CLASS; activating asks the window manager to
// activate exactly that window id and waits until it is the active one.
class X11Windows final : public DesktopWindows {
public:
    X11Windows();
    ~X11Windows() override;

    [[nodiscard]] Result<DesktopWindow> front_window() override;
    [[nodiscard]] Result<void> activate(DesktopWindow const& window) override;
    [[nodiscard]] Result<void> check_focus(DesktopWindow const& window) override;

    // How long an activation waits for the window manager to make the window active.
    std::chrono::milliseconds activation_timeout { 500 };

private:
    [[nodiscard]] Result<void> request_activation(DesktopWindow const& window);
    // Whether the window is active; an error when it or the connection went away.
    [[nodiscard]] Result<bool> is_active(DesktopWindow const& window);

    std::unique_ptr<SharedX11Display> m_connection;
};

}
