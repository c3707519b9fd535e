#include "platform/linux/x11/xtest_keys.hpp"

#include "platform/linux/x11/x11_display.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fmt/format.h>

#include <algorithm>

namespace tessaryn::platform {

namespace {

    struct Press {
        KeyCode code;
        bool shifted;
    };

    Result<Display*> xtest_display(X11Display* x)
    {
        if (!x)
            return fail("No connection to the X server (is DISPLAY set?)");
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (x->is_dead() || !XTestQueryExtension(x->get(), &event_base, &error_base, &major, &minor))
            return fail("The X server has no XTest extension; keystrokes cannot be sent");
        return x->get();
    }

    // The key giving the symbol on its first or second (Shift) level.
    Result<Press> key_for(Display* display, uint32_t keysym)
    {
        KeyCode code = XKeysymToKeycode(display, keysym);
        for (int level = 0; code != 0 && level < 2; ++level) {
            if (XkbKeycodeToKeysym(display, code, 0, level) == keysym)
                return Press { code, level == 1 };
        }
        char const* name = XKeysymToString(keysym);
        return fail(fmt::format("The keyboard layout has no key for {}", name ? name : fmt::format("0x{:x}", keysym)));
    }

    struct HeldKey {
        KeyCode code;
        // Pressed again afterwards. The Alt and AltGr keys are not: the key monitor would
        // take a synthetic press of one for a new press of a bare-modifier hotkey (the
        // user holding Right Alt after pressing it to stop). A key left released reads as
        // up until the user presses it again.
        bool press_again;
    };

    bool may_be_a_hotkey(uint32_t keysym)
    {
        return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R
            || keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch;
    }

    // The modifier keys down now, as the server sees them.
    std::vector<HeldKey> held_modifiers(Display* display)
    {
        char keys[32] {};
        XQueryKeymap(display, keys);
        auto const& modifiers = held_modifier_keysyms();
        std::vector<HeldKey> held;
        for (int code = 8; code < 256; ++code) {
            if (!(keys[code / 8] & (1 << (code % 8))))
                continue;
            auto keysym = static_cast<uint32_t>(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
            if (std::find(modifiers.begin(), modifiers.end(), keysym) != modifiers.end())
                held.push_back({ static_cast<KeyCode>(code), !may_be_a_hotkey(keysym) });
        }
        return held;
    }

    void send(Display* display, KeyCode code, bool pressed)
    {
        XTestFakeKeyEvent(display, code, pressed ? True : False, CurrentTime);
    }

    // The keys between a release of the held modifiers and their press again.
    template<typename Keys> Result<void> with_modifiers_released(X11Display& x, Keys&& keys)
    {
        Display* display = x.get();
        auto held = held_modifiers(display);
        for (auto const& key : held)
            send(display, key.code, false);
        keys(display);
        for (auto const& key : held) {
            if (key.press_again)
                send(display, key.code, true);
        }
        if (x.sync_and_take_error() != 0 || x.is_dead())
            return fail("The X server refused the keystroke");
        return {};
    }

}

XTestKeys::XTestKeys()
    : m_connection(std::make_unique<SharedX11Display>())
{
}

XTestKeys::~XTestKeys() = default;

Result<void> XTestKeys::press_chord(KeyChord const& chord)
{
    auto x = m_connection->lock();
    TRY_ASSIGN(display, xtest_display(x.display));
    std::vector<KeyCode> modifiers;
    for (auto keysym : chord.modifiers) {
        TRY_ASSIGN(modifier, key_for(display, keysym));
        modifiers.push_back(modifier.code);
    }
    TRY_ASSIGN(key, key_for(display, chord.key));
    return with_modifiers_released(*x.display, [&](Display* to) {
        for (auto code : modifiers)
            send(to, code, true);
        send(to, key.code, true);
        send(to, key.code, false);
        for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code)
            send(to, *code, false);
    });
}

Result<void> XTestKeys::type(std::vector<uint32_t> const& keysyms)
{
    auto x = m_connection->lock();
    TRY_ASSIGN(display, xtest_display(x.display));
    TRY_ASSIGN(shift, key_for(display, XK_Shift_L));
    std::vector<Press> presses;
    for (auto keysym : keysyms) {
        TRY_ASSIGN(press, key_for(display, keysym));
        presses.push_back(press);
    }
    return with_modifiers_released(*x.display, [&](Display* to) {
        for (auto const& press : presses) {
            if (press.shifted)
                send(to, shift.code, true);
            send(to, press.code, true);
            send(to, press.code, false);
            if (press.shifted)
                send(to, shift.code, false);
        }
    });
}

}
