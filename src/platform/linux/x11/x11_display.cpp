#include "platform/linux/x11/x11_display.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <map>
#include <mutex>

namespace tessaryn::platform {

namespace {

    // Which connections are ours, their first unclaimed error, and whether they died.
    struct OwnedDisplays {
        std::mutex mutex;
        std::map<Display*, int> first_error;
        std::map<Display*, bool> dead;
        XErrorHandler previous_error_handler { nullptr };
        XIOErrorHandler previous_io_handler { nullptr };
    };

    OwnedDisplays& owned()
    {
        static OwnedDisplays displays;
        return displays;
    }

    int on_x_error(Display* display, XErrorEvent* event)
    {
        XErrorHandler forward = nullptr;
        {
            std::lock_guard lock(owned().mutex);
            auto found = owned().first_error.find(display);
            if (found != owned().first_error.end()) {
                if (found->second == 0)
                    found->second = event->error_code;
                return 0;
            }
            forward = owned().previous_error_handler;
        }
        return forward ? forward(display, event) : 0;
    }

    int on_x_io_error(Display* display)
    {
        XIOErrorHandler forward = nullptr;
        {
            std::lock_guard lock(owned().mutex);
            if (owned().dead.contains(display)) {
                owned().dead[display] = true;
                return 0;
            }
            forward = owned().previous_io_handler;
        }
        return forward ? forward(display) : 0;
    }

    // Returning from here leaves the connection marked broken instead of exiting.
    void on_x_io_exit(Display*, void*) { }

    // Puts our handlers on top again when someone (GDK opening its display) replaced them.
    void chain_handlers()
    {
        std::lock_guard lock(owned().mutex);
        auto previous = XSetErrorHandler(on_x_error);
        if (previous != on_x_error)
            owned().previous_error_handler = previous;
        auto previous_io = XSetIOErrorHandler(on_x_io_error);
        if (previous_io != on_x_io_error)
            owned().previous_io_handler = previous_io;
    }

}

std::unique_ptr<X11Display> X11Display::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::X11Display(Display* display)
    : m_display(display)
{
    chain_handlers();
    {
        std::lock_guard lock(owned().mutex);
        owned().first_error[m_display] = 0;
        owned().dead[m_display] = false;
    }
    XSetIOErrorExitHandler(m_display, on_x_io_exit, nullptr);
}

X11Display::~X11Display()
{
    XCloseDisplay(m_display);
    std::lock_guard lock(owned().mutex);
    owned().first_error.erase(m_display);
    owned().dead.erase(m_display);
}

bool X11Display::is_dead() const
{
    std::lock_guard lock(owned().mutex);
    auto found = owned().dead.find(m_display);
    return found != owned().dead.end() && found->second;
}

int X11Display::sync_and_take_error()
{
    if (!is_dead())
        XSync(m_display, False);
    return take_error();
}

int X11Display::take_error()
{
    std::lock_guard lock(owned().mutex);
    return std::exchange(owned().first_error[m_display], 0);
}

Atom X11Display::atom(char const* name)
{
    return XInternAtom(m_display, name, False);
}

SharedX11Display::Locked SharedX11Display::lock()
{
    std::unique_lock lock(m_mutex);
    if (m_display && m_display->is_dead())
        m_display.reset();
    if (!m_display)
        m_display = X11Display::open();
    return { std::move(lock), m_display.get() };
}

namespace {

    // One property of 32-bit items (windows, cardinals) as a vector.
    std::vector<unsigned long> long_property(X11Display& display, Window window, char const* name, Atom type)
    {
        std::vector<unsigned long> out;
        if (display.is_dead())
            return out;
        Atom actual_type = None;
        int actual_format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(display.get(), window, display.atom(name), 0, 1 << 16, False, type,
            &actual_type, &actual_format, &count, &remaining, &data);
        if (status == Success && data && actual_format == 32) {
            auto const* items = reinterpret_cast<unsigned long const*>(data);
            out.assign(items, items + count);
        }
        if (data)
            XFree(data);
        display.take_error();
        return out;
    }

}

std::optional<Window> active_window(X11Display& display)
{
    auto items = long_property(display, display.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (items.empty() || items[0] == None)
        return std::nullopt;
    return static_cast<Window>(items[0]);
}

std::optional<WindowClass> window_class(X11Display& display, Window window)
{
    if (display.is_dead())
        return std::nullopt;
    XClassHint hint {};
    Status ok = XGetClassHint(display.get(), window, &hint);
    std::optional<WindowClass> out;
    if (ok) {
        out = WindowClass { hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "" };
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    // A window that went away in between is a BadWindow here: no class.
    if (display.take_error() != 0)
        return std::nullopt;
    return out;
}

std::vector<Window> client_list(X11Display& display)
{
    auto items = long_property(display, display.root(), "_NET_CLIENT_LIST", XA_WINDOW);
    return { items.begin(), items.end() };
}

bool our_window_has_focus(X11Display& display)
{
    auto window = active_window(display);
    if (!window)
        return false;
    auto facts = window_class(display, *window);
    return facts && (facts->class_name == OUR_WINDOW_CLASS || facts->name == OUR_WINDOW_CLASS);
}

}
