#include "platform/linux/x11/x11_windows.hpp"

#include "platform/linux/x11/x11_display.hpp"

#include <X11/Xatom.h>

#include <fmt/format.h>

#include <thread>

namespace tessaryn::platform {

namespace {

    constexpr char const* NO_DISPLAY = "No connection to the X server (is DISPLAY set?)";
    constexpr char const* LOST_DISPLAY = "Lost the connection to the X server";

}

X11Windows::X11Windows()
    : m_connection(std::make_unique<SharedX11Display>())
{
}

X11Windows::~X11Windows() = default;

Result<DesktopWindow> X11Windows::front_window()
{
    auto x = m_connection->lock();
    if (!x.display)
        return fail(NO_DISPLAY);
    auto window = active_window(*x.display);
    auto facts = window ? window_class(*x.display, *window) : std::nullopt;
    if (x.display->is_dead())
        return fail(LOST_DISPLAY);
    if (!facts || facts->class_name.empty())
        return fail("No application is in front");
    return DesktopWindow { *window, facts->class_name, facts->name };
}

Result<void> X11Windows::request_activation(DesktopWindow const& window)
{
    auto x = m_connection->lock();
    if (!x.display)
        return fail(NO_DISPLAY);
    // A window that was closed has no class any more.
    if (!window_class(*x.display, window.id))
        return fail(fmt::format("The window of {} was closed", window.app));
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = x.display->atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the request comes from a pager-like tool: honour it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display->get(), x.display->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    if (x.display->sync_and_take_error() != 0 || x.display->is_dead())
        return fail(fmt::format("The window of {} could not be activated", window.app));
    return {};
}

Result<bool> X11Windows::is_active(DesktopWindow const& window)
{
    auto x = m_connection->lock();
    if (!x.display || x.display->is_dead())
        return fail(LOST_DISPLAY);
    if (active_window(*x.display) == window.id)
        return true;
    if (x.display->is_dead() || !window_class(*x.display, window.id))
        return fail(fmt::format("The window of {} was closed", window.app));
    return false;
}

// The lock is taken for each look only: a start that asks for the front window while an
// earlier dictation waits here is not held up by that wait.
Result<void> X11Windows::activate(DesktopWindow const& window)
{
    TRY(request_activation(window));
    auto deadline = std::chrono::steady_clock::now() + activation_timeout;
    for (;;) {
        TRY_ASSIGN(active, is_active(window));
        if (active)
            return {};
        if (std::chrono::steady_clock::now() > deadline)
            return fail(fmt::format("The window of {} did not come to the front", window.app));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Result<void> X11Windows::check_focus(DesktopWindow const& window)
{
    TRY_ASSIGN(active, is_active(window));
    if (!active)
        return fail(fmt::format("The window of {} is no longer in front", window.app));
    return {};
}

}
