#include "platform/linux/x11/xinput_key_monitor.hpp"

#include "base/log/log.hpp"
#include "platform/linux/x11/key_tracker.hpp"
#include "platform/linux/x11/x11_event_thread.hpp"
#include "platform/linux/x11/xkb_key_layout.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <set>
#include <vector>

namespace tessaryn::platform {

namespace {

    constexpr std::string_view TARGET = log::target::BARE_MODIFIER;

}

class XInputKeyMonitor::Listener {
public:
    // Null without a display, XInput 2 or XKB.
    static std::unique_ptr<Listener> start(XInputKeyMonitor& monitor)
    {
        auto display = X11Display::open();
        if (!display)
            return nullptr;
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(display->get(), "XInputExtension", &opcode, &event, &error))
            return nullptr;
        int major = 2, minor = 0;
        if (XIQueryVersion(display->get(), &major, &minor) != Success)
            return nullptr;
        int xkb_opcode = 0, xkb_event = 0, xkb_error = 0, xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion;
        if (!XkbQueryExtension(display->get(), &xkb_opcode, &xkb_event, &xkb_error, &xkb_major, &xkb_minor))
            return nullptr;

        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask { XIAllMasterDevices, sizeof(bits), bits };
        XISelectEvents(display->get(), display->root(), &mask, 1);
        // Changes of the active window, so that a key event needs no query of its own.
        XSelectInput(display->get(), display->root(), PropertyChangeMask);
        // A new keymap (setxkbmap, a layout chosen in the desktop's settings) or another
        // active group (the layout switch key) changes what the watched keys are.
        XkbSelectEvents(display->get(), XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
            XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
        XkbSelectEventDetails(display->get(), XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        if (display->sync_and_take_error() != 0)
            return nullptr;

        auto listener
            = std::unique_ptr<Listener>(new Listener(monitor, opcode, xkb_event, display->atom("_NET_ACTIVE_WINDOW")));
        auto state = read_keyboard_state(display->get()).value_or(XkbKeyboardState {});
        listener->m_group = state.group;
        listener->m_tracker.set_caps_lock(state.caps_lock);
        listener->read_layout(*display);
        listener->m_ours_in_front = our_window_has_focus(*display);
        listener->m_thread = std::make_unique<X11EventThread>(
            std::move(display), [raw = listener.get()](XEvent& event) { raw->on_event(event); });
        return listener;
    }

private:
    Listener(XInputKeyMonitor& monitor, int opcode, int xkb_event, Atom active_window)
        : m_monitor(monitor)
        , m_opcode(opcode)
        , m_xkb_event(xkb_event)
        , m_active_window(active_window)
    {
    }

    void read_layout(X11Display& display)
    {
        auto layout = read_key_layout(display.get(), m_group);
        if (!layout)
            return;
        note_level3_keys(level3_keys(*layout));
        m_tracker.set_layout(std::move(*layout));
    }

    // Said once per change, so the log tells why a key toggles on its release.
    void note_level3_keys(std::set<WatchedKey> now)
    {
        for (auto key : { WatchedKey::RightAlt, WatchedKey::LeftAlt, WatchedKey::CapsLock, WatchedKey::Fn }) {
            bool is = now.contains(key);
            if (is == m_level3.contains(key))
                continue;
            if (is)
                log::info(TARGET, "🎹 {} is the layout's AltGr (level-3 shift): as the hotkey it toggles on a lone tap",
                    watched_key_name(key));
            else
                log::info(TARGET, "🎹 {} is no AltGr on this layout: as the hotkey it toggles when it goes down",
                    watched_key_name(key));
        }
        m_level3 = std::move(now);
    }

    void on_xkb_event(XkbEvent const& event)
    {
        switch (event.any.xkb_type) {
        case XkbStateNotify:
            if (event.state.group == m_group)
                return;
            m_group = event.state.group;
            break;
        case XkbNewKeyboardNotify:
        case XkbMapNotify:
            break;
        default:
            return;
        }
        read_layout(m_thread->display());
    }

    void on_event(XEvent& event)
    {
        if (event.type == PropertyNotify) {
            if (event.xproperty.atom == m_active_window)
                m_ours_in_front = our_window_has_focus(m_thread->display());
            return;
        }
        if (event.type == m_xkb_event) {
            on_xkb_event(reinterpret_cast<XkbEvent const&>(event));
            return;
        }
        auto& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_opcode)
            return;
        auto& x = m_thread->display();
        if (!XGetEventData(x.get(), &cookie))
            return;
        std::optional<KeyEvent> changed;
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
            auto const* raw = static_cast<XIRawEvent const*>(cookie.data);
            bool pressed = cookie.evtype == XI_RawKeyPress;
            if (!(pressed && (raw->flags & XIKeyRepeat)))
                changed = m_tracker.key(static_cast<unsigned>(raw->detail), pressed);
        }
        XFreeEventData(x.get(), &cookie);
        // The keys are tracked always; only delivery stops while our window has focus.
        if (changed && !m_ours_in_front)
            m_monitor.deliver(*changed);
    }

    XInputKeyMonitor& m_monitor;
    int m_opcode;
    int m_xkb_event;
    Atom m_active_window;
    // Read and written on the listener's thread only (and before it starts).
    bool m_ours_in_front { false };
    int m_group { 0 };
    std::set<WatchedKey> m_level3;
    KeyTracker m_tracker;
    std::unique_ptr<X11EventThread> m_thread;
};

XInputKeyMonitor::XInputKeyMonitor(MainThreadPoster post_to_main, KeyReach reach)
    : m_post(std::move(post_to_main))
    , m_reach(reach)
{
}

XInputKeyMonitor::~XInputKeyMonitor()
{
    {
        std::lock_guard lock(*m_mutex);
        *m_alive = false;
    }
    m_listener.reset();
}

std::optional<MonitorId> XInputKeyMonitor::add_monitor(std::shared_ptr<KeyEventHandler> handler)
{
    std::lock_guard lock(*m_mutex);
    if (!m_listener)
        m_listener = Listener::start(*this);
    if (!m_listener)
        return std::nullopt;
    m_handlers.emplace(++m_next, std::move(handler));
    return m_next;
}

void XInputKeyMonitor::remove_monitor(MonitorId monitor)
{
    std::lock_guard lock(*m_mutex);
    m_handlers.erase(monitor);
}

void XInputKeyMonitor::deliver(KeyEvent event)
{
    m_post([this, event, alive = m_alive, mutex = m_mutex] {
        std::vector<std::shared_ptr<KeyEventHandler>> handlers;
        {
            std::lock_guard lock(*mutex);
            if (!*alive)
                return;
            for (auto& [id, handler] : m_handlers)
                handlers.push_back(handler);
        }
        // Outside the lock: a handler may remove or add monitors (a hotkey change).
        for (auto& handler : handlers)
            (*handler)(event);
    });
}

}
