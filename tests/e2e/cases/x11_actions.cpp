#include "x11_actions.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

namespace tessaryn::e2e {

namespace {

    using DisplayHandle = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

    DisplayHandle open_display()
    {
        DisplayHandle display(XOpenDisplay(nullptr), &XCloseDisplay);
        if (!display)
            throw std::runtime_error("no X display");
        return display;
    }

    Window parse_window(std::string const& id)
    {
        return static_cast<Window>(std::stoul(id, nullptr, 16));
    }

    std::string format_window(Window window)
    {
        return fmt::format("0x{:x}", window);
    }

    void send_client_message(Display* display, Window target, Window about, char const* type, long data0,
        long data1 = 0, long event_mask = SubstructureRedirectMask | SubstructureNotifyMask)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = about;
        event.xclient.message_type = XInternAtom(display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = data0;
        event.xclient.data.l[1] = data1;
        XSendEvent(display, target, False, event_mask, &event);
        XSync(display, False);
    }

}

void click_at(int x, int y)
{
    auto display = open_display();
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
    XSync(display.get(), False);
}

void request_close_from_window_manager(std::string const& window)
{
    auto display = open_display();
    // Source indication 2: a pager or a tool acting for the user.
    send_client_message(
        display.get(), DefaultRootWindow(display.get()), parse_window(window), "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void send_delete_window(std::string const& window)
{
    auto display = open_display();
    auto target = parse_window(window);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), target, False, NoEventMask, &event);
    XSync(display.get(), False);
}

void activate_window(std::string const& window)
{
    auto display = open_display();
    send_client_message(
        display.get(), DefaultRootWindow(display.get()), parse_window(window), "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

std::string active_window_id()
{
    auto display = open_display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Atom property = XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False);
    if (XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), property, 0, 1, False, XA_WINDOW, &type,
            &format, &count, &remaining, &data)
            != Success
        || !data)
        return "0x0";
    Window window = count ? *reinterpret_cast<Window*>(data) : 0;
    XFree(data);
    return format_window(window);
}

bool holds_focus(std::string const& window)
{
    auto display = open_display();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    Window const target = parse_window(window);
    Window const root = DefaultRootWindow(display.get());
    // GTK focuses a child of its top-level window: walk up to the root.
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == target)
            return true;
        Window parent = 0, found_root = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display.get(), focus, &found_root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

}
