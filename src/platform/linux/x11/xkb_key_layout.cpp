#include "platform/linux/x11/xkb_key_layout.hpp"

#include <X11/XKBlib.h>

#include <cstring>
#include <memory>
#include <string>

namespace tessaryn::platform {

namespace {

    struct FreeKeyboard {
        void operator()(XkbDescPtr description) const { XkbFreeKeyboard(description, 0, True); }
    };

    unsigned long first_keysym(XkbDescPtr description, unsigned keycode, int group)
    {
        if (keycode < description->min_key_code || keycode > description->max_key_code)
            return NoSymbol;
        int groups = XkbKeyNumGroups(description, keycode);
        if (groups == 0)
            return NoSymbol;
        return XkbKeySymEntry(description, keycode, 0, group % groups);
    }

    std::map<unsigned, std::string> key_names(XkbDescPtr description)
    {
        std::map<unsigned, std::string> names;
        if (!description->names || !description->names->keys)
            return names;
        for (unsigned keycode = description->min_key_code; keycode <= description->max_key_code; ++keycode) {
            auto const& name = description->names->keys[keycode].name;
            std::string text(name, strnlen(name, XkbKeyNameLength));
            if (!text.empty())
                names.emplace(keycode, std::move(text));
        }
        return names;
    }

}

std::optional<XkbKeyboardState> read_keyboard_state(Display* display)
{
    XkbStateRec state {};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return XkbKeyboardState { state.group, (state.locked_mods & LockMask) != 0 };
}

std::optional<KeyLayout> read_key_layout(Display* display, int group)
{
    std::unique_ptr<XkbDescRec, FreeKeyboard> description(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
    if (!description)
        return std::nullopt;
    auto names = XkbGetNames(display, XkbKeyNamesMask, description.get()) == Success ? key_names(description.get())
                                                                                     : evdev_key_names();
    if (names.empty())
        names = evdev_key_names();
    return key_layout(names, [&](unsigned keycode) { return first_keysym(description.get(), keycode, group); });
}

}
