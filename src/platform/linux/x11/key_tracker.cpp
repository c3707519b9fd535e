#include "platform/linux/x11/key_tracker.hpp"

#include <X11/keysym.h>

#include <optional>

namespace tessaryn::platform {

namespace {

    // XF86XK_Fn (the evdev KEY_FN keysym); its header macro needs a helper older headers lack.
    constexpr unsigned long KEYSYM_FN = 0x100811D0;

    std::optional<WatchedKey> key_at(std::string const& name, unsigned long keysym)
    {
        if (name == "RALT")
            return WatchedKey::RightAlt;
        if (name == "LALT")
            return WatchedKey::LeftAlt;
        if (name == "CAPS")
            return WatchedKey::CapsLock;
        if (keysym == KEYSYM_FN)
            return WatchedKey::Fn;
        return std::nullopt;
    }

}

KeyLayout key_layout(
    std::map<unsigned, std::string> const& key_names, std::function<unsigned long(unsigned)> const& first_keysym)
{
    KeyLayout layout;
    for (auto const& [keycode, name] : key_names) {
        auto keysym = first_keysym(keycode);
        auto key = key_at(name, keysym);
        if (!key)
            continue;
        layout[keycode] = LayoutKey {
            *key,
            keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch,
            keysym == XK_Caps_Lock,
        };
    }
    return layout;
}

std::set<WatchedKey> level3_keys(KeyLayout const& layout)
{
    std::set<WatchedKey> keys;
    for (auto const& [keycode, key] : layout) {
        if (key.level3_shift)
            keys.insert(key.key);
    }
    return keys;
}

char const* watched_key_name(WatchedKey key)
{
    switch (key) {
    case WatchedKey::RightAlt:
        return "Right Alt";
    case WatchedKey::LeftAlt:
        return "Left Alt";
    case WatchedKey::CapsLock:
        return "Caps Lock";
    case WatchedKey::Fn:
        return "Fn";
    }
    return "";
}

std::map<unsigned, std::string> evdev_key_names()
{
    return { { 66, "CAPS" }, { 64, "LALT" }, { 108, "RALT" } };
}

std::optional<KeyEvent> KeyTracker::key(unsigned keycode, bool pressed)
{
    auto found = m_layout.find(keycode);
    if (found == m_layout.end()) {
        // Another key matters only while a watched one is held.
        if (!pressed || m_held.empty())
            return std::nullopt;
        return KeyEvent { std::nullopt, true, m_caps_lock, false };
    }
    auto const& key = found->second;
    if (pressed)
        m_held.insert(keycode);
    else
        m_held.erase(keycode);
    // The lock flips on each press; a release leaves it.
    if (key.locks_caps && pressed)
        m_caps_lock = !m_caps_lock;
    return KeyEvent { key.key, pressed, m_caps_lock, key.level3_shift };
}

}
