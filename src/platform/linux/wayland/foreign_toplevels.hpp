#pragma once

#include "platform/linux/desktop_automation.hpp"

#include <chrono>
#include <memory>

namespace tessaryn::platform::wayland {

// The compositor's list of windows (zwlr_foreign_toplevel_manager_v1), kept current on a
// connection of its own by a thread that reads it. Each window is named by the number
// this process gave its handle, so a window is told apart from others of the same
// app_id; the front window is the activated one. Our own windows (app_id "tessaryn")
// are named "Tessaryn".
class ForeignToplevelWindows final : public DesktopWindows {
public:
    // An error when there is no compositor or it does not list its windows.
    [[nodiscard]] static Result<std::shared_ptr<ForeignToplevelWindows>> connect();
    ~ForeignToplevelWindows() override;
    ForeignToplevelWindows(ForeignToplevelWindows const&) = delete;
    ForeignToplevelWindows& operator=(ForeignToplevelWindows const&) = delete;

    [[nodiscard]] Result<DesktopWindow> front_window() override;
    [[nodiscard]] Result<void> activate(DesktopWindow const& window) override;
    [[nodiscard]] Result<void> check_focus(DesktopWindow const& window) override;

    // How long an activation waits for the compositor to report the window activated.
    std::chrono::milliseconds activation_timeout { 500 };

    struct Session;

private:
    explicit ForeignToplevelWindows(std::unique_ptr<Session> session);
    std::unique_ptr<Session> m_session;
};

// Our windows' app_id.
inline constexpr char const* OWN_APP_ID = "tessaryn";

}
