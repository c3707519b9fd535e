#include "platform/linux/x11/x11_global_shortcuts.hpp"

#include "platform/linux/x11/x11_event_thread.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <fmt/format.h>

#include <charconv>

namespace tessaryn::platform {

std::optional<unsigned long> keysym_for_code(std::string_view code)
{
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return XK_a + static_cast<unsigned long>(code[3] - 'A');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return XK_0 + static_cast<unsigned long>(code[5] - '0');
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        auto [end, error] = std::from_chars(code.data() + 1, code.data() + code.size(), number);
        if (error == std::errc() && end == code.data() + code.size() && number >= 1 && number <= 24)
            return XK_F1 + static_cast<unsigned long>(number - 1);
    }
    static std::map<std::string_view, unsigned long> const named {
        { "Space", XK_space },
        { "Enter", XK_Return },
        { "Escape", XK_Escape },
        { "Tab", XK_Tab },
        { "Backquote", XK_grave },
        { "Minus", XK_minus },
        { "Equal", XK_equal },
        { "Comma", XK_comma },
        { "Period", XK_period },
        { "Slash", XK_slash },
        { "Semicolon", XK_semicolon },
        { "Quote", XK_apostrophe },
        { "BracketLeft", XK_bracketleft },
        { "BracketRight", XK_bracketright },
        { "Backslash", XK_backslash },
        { "Backspace", XK_BackSpace },
    };
    if (auto found = named.find(code); found != named.end())
        return found->second;
    return std::nullopt;
}

namespace {

    unsigned int x_modifiers(uint32_t modifiers)
    {
        unsigned int mask = 0;
        if (modifiers & shell::SHORTCUT_SHIFT)
            mask |= ShiftMask;
        if (modifiers & shell::SHORTCUT_CONTROL)
            mask |= ControlMask;
        if (modifiers & shell::SHORTCUT_ALT)
            mask |= Mod1Mask;
        if (modifiers & shell::SHORTCUT_SUPER)
            mask |= Mod4Mask;
        return mask;
    }

    // The modifier bit Num_Lock sits on in the server's map.
    unsigned int num_lock_mask(Display* display)
    {
        unsigned int mask = 0;
        KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(display);
        if (!map)
            return Mod2Mask;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (num_lock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == num_lock)
                    mask = 1u << modifier;
            }
        }
        XFreeModifiermap(map);
        return mask ? mask : Mod2Mask;
    }

}

X11GlobalShortcuts::X11GlobalShortcuts(
    MainThreadPoster post_to_main, shell::ShortcutHandler handler, platform::KeyReach reach)
    : m_post(std::move(post_to_main))
    , m_handler(std::move(handler))
    , m_reach(reach)
{
}

X11GlobalShortcuts::~X11GlobalShortcuts()
{
    *m_alive = false;
    m_thread.reset();
}

Result<void> X11GlobalShortcuts::ensure_connection()
{
    if (m_thread && !m_thread->display().is_dead())
        return {};
    m_thread.reset();
    {
        std::lock_guard table(m_table_mutex);
        m_registered.clear();
        m_held.clear();
    }
    auto display = X11Display::open();
    if (!display)
        return fail("No connection to the X server (is DISPLAY set?)");
    // Held keys then repeat as presses only, which on_event drops.
    XkbSetDetectableAutoRepeat(display->get(), True, nullptr);
    m_num_lock_mask = num_lock_mask(display->get());
    XSelectInput(display->get(), display->root(), KeyPressMask | KeyReleaseMask);
    m_thread = std::make_unique<X11EventThread>(std::move(display), [this](XEvent& event) { on_event(event); });
    return {};
}

Result<X11GlobalShortcuts::Grab> X11GlobalShortcuts::grab_for(shell::Shortcut const& shortcut)
{
    auto keysym = keysym_for_code(shortcut.code);
    if (!keysym)
        return fail(fmt::format("Unknown key code: {}", shortcut.code));
    KeyCode keycode = XKeysymToKeycode(m_thread->display().get(), *keysym);
    if (keycode == 0)
        return fail(fmt::format("The keyboard has no key for {}", shortcut.code));
    return Grab { keycode, x_modifiers(shortcut.modifiers) };
}

void X11GlobalShortcuts::ungrab(Grab grab)
{
    auto& x = m_thread->display();
    for (unsigned int locks : { 0u, static_cast<unsigned int>(LockMask), m_num_lock_mask, LockMask | m_num_lock_mask })
        XUngrabKey(x.get(), static_cast<int>(grab.keycode), grab.modifiers | locks, x.root());
    x.sync_and_take_error();
}

Result<void> X11GlobalShortcuts::register_shortcut(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    TRY(ensure_connection());
    auto held = m_thread->lock();
    TRY_ASSIGN(grab, grab_for(shortcut));
    if (std::lock_guard table(m_table_mutex); m_registered.contains(grab))
        return fail(fmt::format("HotKey already registered: {}", shortcut.code));

    auto& x = m_thread->display();
    x.sync_and_take_error();
    for (unsigned int locks : { 0u, static_cast<unsigned int>(LockMask), m_num_lock_mask, LockMask | m_num_lock_mask })
        XGrabKey(x.get(), static_cast<int>(grab.keycode), grab.modifiers | locks, x.root(), False, GrabModeAsync,
            GrabModeAsync);
    int error = x.sync_and_take_error();
    if (error != 0 || x.is_dead()) {
        ungrab(grab);
        if (error == BadAccess)
            return fail("Failed to register hotkey: another application has grabbed this combination");
        return fail("Failed to register hotkey: the X server refused the grab");
    }
    std::lock_guard table(m_table_mutex);
    m_registered.emplace(grab, shortcut);
    return {};
}

Result<void> X11GlobalShortcuts::unregister(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    if (!m_thread)
        return fail(fmt::format("HotKey not registered: {}", shortcut.code));
    auto held = m_thread->lock();
    std::lock_guard table(m_table_mutex);
    for (auto it = m_registered.begin(); it != m_registered.end(); ++it) {
        if (it->second == shortcut) {
            ungrab(it->first);
            m_held.erase(it->first);
            m_registered.erase(it);
            return {};
        }
    }
    return fail(fmt::format("HotKey not registered: {}", shortcut.code));
}

Result<void> X11GlobalShortcuts::unregister_all()
{
    std::lock_guard lock(m_mutex);
    if (!m_thread)
        return {};
    auto held = m_thread->lock();
    std::lock_guard table(m_table_mutex);
    for (auto const& [grab, shortcut] : m_registered)
        ungrab(grab);
    m_registered.clear();
    m_held.clear();
    return {};
}

bool X11GlobalShortcuts::is_registered(shell::Shortcut const& shortcut) const
{
    std::lock_guard lock(m_table_mutex);
    for (auto const& [grab, registered] : m_registered) {
        if (registered == shortcut)
            return true;
    }
    return false;
}

std::vector<shell::Shortcut> X11GlobalShortcuts::registered() const
{
    std::lock_guard lock(m_table_mutex);
    std::vector<shell::Shortcut> out;
    for (auto const& [grab, shortcut] : m_registered)
        out.push_back(shortcut);
    return out;
}

void X11GlobalShortcuts::on_event(XEvent& event)
{
    if (event.type != KeyPress && event.type != KeyRelease)
        return;
    std::vector<std::pair<shell::Shortcut, shell::ShortcutState>> happened;
    {
        std::lock_guard lock(m_table_mutex);
        if (event.type == KeyRelease) {
            // The modifiers may already be up when the key is released: match the key alone.
            for (auto it = m_held.begin(); it != m_held.end();) {
                if (it->keycode == event.xkey.keycode) {
                    if (auto found = m_registered.find(*it); found != m_registered.end())
                        happened.emplace_back(found->second, shell::ShortcutState::Released);
                    it = m_held.erase(it);
                } else {
                    ++it;
                }
            }
        } else {
            unsigned int modifiers = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
            Grab grab { event.xkey.keycode, modifiers };
            auto found = m_registered.find(grab);
            // A held key repeats as presses: only the first counts.
            if (found != m_registered.end() && m_held.insert(grab).second)
                happened.emplace_back(found->second, shell::ShortcutState::Pressed);
        }
    }
    for (auto& [shortcut, state] : happened) {
        m_post([this, shortcut = shortcut, state = state, alive = m_alive] {
            if (*alive && m_handler)
                m_handler(shortcut, state);
        });
    }
}

}
