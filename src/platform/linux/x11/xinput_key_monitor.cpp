#include "platform/linux/x11/xinput_key_monitor.hpp"

#include "platform/linux/x11/x11_event_thread.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace tessaryn::platform {

namespace {

    // XF86XK_Fn (the evdev KEY_FN keysym); its header macro needs a helper older headers lack.
    constexpr unsigned long KEYSYM_FN = 0x100811D0;

    struct ModifierKey {
        unsigned long keysym;
        uint16_t key_code;
        uint64_t flag;
        uint64_t device_bit;
    };

    // Right Alt is AltGr (ISO_Level3_Shift) on many layouts: it is still the right Option key.
    constexpr ModifierKey MODIFIER_KEYS[] = {
        { XK_Alt_R, KEY_CODE_RIGHT_OPTION, MODIFIER_OPTION, MODIFIER_RIGHT_OPTION_DEVICE },
        { XK_ISO_Level3_Shift, KEY_CODE_RIGHT_OPTION, MODIFIER_OPTION, MODIFIER_RIGHT_OPTION_DEVICE },
        { XK_Alt_L, KEY_CODE_LEFT_OPTION, MODIFIER_OPTION, MODIFIER_LEFT_OPTION_DEVICE },
        { XK_Shift_L, KEY_CODE_LEFT_SHIFT, MODIFIER_SHIFT, MODIFIER_LEFT_SHIFT_DEVICE },
        { XK_Shift_R, KEY_CODE_RIGHT_SHIFT, MODIFIER_SHIFT, MODIFIER_RIGHT_SHIFT_DEVICE },
        { XK_Control_L, KEY_CODE_LEFT_CONTROL, MODIFIER_CONTROL, 0x01 },
        { XK_Control_R, KEY_CODE_RIGHT_CONTROL, MODIFIER_CONTROL, 0x2000 },
        { XK_Super_L, KEY_CODE_LEFT_COMMAND, MODIFIER_COMMAND, 0x08 },
        { XK_Super_R, KEY_CODE_RIGHT_COMMAND, MODIFIER_COMMAND, 0x10 },
        { KEYSYM_FN, KEY_CODE_FUNCTION, MODIFIER_FUNCTION, 0 },
        { XK_Caps_Lock, KEY_CODE_CAPS_LOCK, 0, 0 },
    };

    ModifierKey const* modifier_key(unsigned long keysym)
    {
        for (auto const& key : MODIFIER_KEYS) {
            if (key.keysym == keysym)
                return &key;
        }
        return nullptr;
    }

}

uint64_t ModifierTracker::flags() const
{
    uint64_t flags = caps_lock ? uint64_t(MODIFIER_CAPS_LOCK) : 0;
    for (auto keysym : down) {
        if (auto const* key = modifier_key(keysym))
            flags |= key->flag | key->device_bit;
    }
    return flags;
}

std::optional<FlagsChangedEvent> ModifierTracker::change(unsigned long keysym, bool pressed)
{
    auto const* key = modifier_key(keysym);
    if (!key)
        return std::nullopt;
    if (key->keysym == XK_Caps_Lock) {
        // The flag is the lock's state: it flips on each press, a release changes nothing.
        if (!pressed)
            return std::nullopt;
        caps_lock = !caps_lock;
    } else if (pressed) {
        down.insert(keysym);
    } else {
        down.erase(keysym);
    }
    return FlagsChangedEvent { key->key_code, flags() };
}

class XInputKeyMonitor::Listener {
public:
    // Null without a display or XInput 2.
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

        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask { XIAllMasterDevices, sizeof(bits), bits };
        XISelectEvents(display->get(), display->root(), &mask, 1);
        // Changes of the active window, so that a key event needs no query of its own.
        XSelectInput(display->get(), display->root(), PropertyChangeMask);
        if (display->sync_and_take_error() != 0)
            return nullptr;

        auto listener = std::unique_ptr<Listener>(new Listener(monitor, opcode, display->atom("_NET_ACTIVE_WINDOW")));
        listener->read_caps_lock(*display);
        listener->m_ours_in_front = our_window_has_focus(*display);
        listener->m_thread = std::make_unique<X11EventThread>(
            std::move(display), [raw = listener.get()](XEvent& event) { raw->on_event(event); });
        return listener;
    }

private:
    Listener(XInputKeyMonitor& monitor, int opcode, Atom active_window)
        : m_monitor(monitor)
        , m_opcode(opcode)
        , m_active_window(active_window)
    {
    }

    void read_caps_lock(X11Display& display)
    {
        XkbStateRec state {};
        if (XkbGetState(display.get(), XkbUseCoreKbd, &state) == Success)
            m_tracker.caps_lock = (state.locked_mods & LockMask) != 0;
    }

    void on_event(XEvent& event)
    {
        if (event.type == PropertyNotify) {
            if (event.xproperty.atom == m_active_window)
                m_ours_in_front = our_window_has_focus(m_thread->display());
            return;
        }
        auto& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_opcode)
            return;
        auto& x = m_thread->display();
        if (!XGetEventData(x.get(), &cookie))
            return;
        std::optional<FlagsChangedEvent> changed;
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
            auto const* raw = static_cast<XIRawEvent const*>(cookie.data);
            bool pressed = cookie.evtype == XI_RawKeyPress;
            if (!(pressed && (raw->flags & XIKeyRepeat))) {
                auto keysym = XkbKeycodeToKeysym(x.get(), static_cast<KeyCode>(raw->detail), 0, 0);
                changed = m_tracker.change(keysym, pressed);
            }
        }
        XFreeEventData(x.get(), &cookie);
        // The state is tracked always; only delivery stops while our window has focus.
        if (changed && !m_ours_in_front)
            m_monitor.deliver(*changed);
    }

    XInputKeyMonitor& m_monitor;
    int m_opcode;
    Atom m_active_window;
    // Whether one of our windows is the active one, as of the last change of the active
    // window; read and written on the listener's thread only.
    bool m_ours_in_front { false };
    ModifierTracker m_tracker;
    std::unique_ptr<X11EventThread> m_thread;
};

XInputKeyMonitor::XInputKeyMonitor(MainThreadPoster post_to_main)
    : m_post(std::move(post_to_main))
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

std::optional<MonitorId> XInputKeyMonitor::add_global_flags_changed_monitor(
    std::shared_ptr<FlagsChangedHandler> handler)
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

void XInputKeyMonitor::deliver(FlagsChangedEvent event)
{
    m_post([this, event, alive = m_alive, mutex = m_mutex] {
        std::vector<std::shared_ptr<FlagsChangedHandler>> handlers;
        {
            std::lock_guard lock(*mutex);
            if (!*alive)
                return;
            for (auto& [id, handler] : m_handlers)
                handlers.push_back(handler);
        }
        // Outside the lock: a handler may remove or add monitors (a hotkey change).
        for (auto& handler : handlers)
            (*handler)(&event);
    });
}

}
