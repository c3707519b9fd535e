#pragma once

#include "base/error/error.hpp"

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::platform {

// A connection to the X server of our own, apart from GTK's. X errors on it are recorded
// instead of ending the process, and a server that goes away marks it dead instead of
// exiting: every later call then fails cleanly. Errors on other connections (GTK's) go
// on to the handler that was installed before. Open it after GTK has opened its display.
class X11Display {
public:
    // Null when there is no display to connect to.
    [[nodiscard]] static std::unique_ptr<X11Display> open();
    ~X11Display();

    X11Display(X11Display const&) = delete;
    X11Display& operator=(X11Display const&) = delete;

    [[nodiscard]] Display* get() const { return m_display; }
    [[nodiscard]] Window root() const { return DefaultRootWindow(m_display); }
    [[nodiscard]] bool is_dead() const;

    // Waits for the server to handle every request so far; returns the first X error
    // code recorded since the last call (0 for none).
    int sync_and_take_error();
    // The same without the wait, right after a request that has a reply: Xlib has handled
    // every error up to that request by the time the reply is in.
    int take_error();

    [[nodiscard]] Atom atom(char const* name);

private:
    explicit X11Display(Display* display);
    Display* m_display;
};

// A connection of our own for calls from any thread: opened at its first use, and opened
// again after the server went away. Xlib calls on it are made under its lock.
//
//     auto x = connection.lock();
//     if (!x.display) return fail("No connection to the X server");
class SharedX11Display {
public:
    struct Locked {
        std::unique_lock<std::mutex> lock;
        // Null without an X server.
        X11Display* display;
    };
    [[nodiscard]] Locked lock();

private:
    std::mutex m_mutex;
    std::unique_ptr<X11Display> m_display;
};

// Window facts read through EWMH and ICCCM.
struct WindowClass {
    std::string name; // WM_CLASS instance part
    std::string class_name; // WM_CLASS class part
};

// The window _NET_ACTIVE_WINDOW names; none without a window manager or an active window.
[[nodiscard]] std::optional<Window> active_window(X11Display& display);
[[nodiscard]] std::optional<WindowClass> window_class(X11Display& display, Window window);
// _NET_CLIENT_LIST, in the order the windows were first mapped (oldest first).
[[nodiscard]] std::vector<Window> client_list(X11Display& display);
// Whether the active window is one of ours (WM_CLASS "Tessaryn").
[[nodiscard]] bool our_window_has_focus(X11Display& display);

inline constexpr char const* OUR_WINDOW_CLASS = "Tessaryn";

}
