// kwin-fake-input ACTION...: keys and the pointer through KWin's org_kde_kwin_fake_input
// protocol (allowed to every client when KWin runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1,
// as scripts/test-env.d/kwin.sh starts it). Actions, done in order:
//   KEYSYM down|up|tap   a key by its keysym name (Control_L, v, Return), found on the
//                        keymap of XKB_DEFAULT_LAYOUT (default us), as KWin's own
//   code N down|up|tap   a key by its Linux input code (29 is the left Ctrl)
//   type TEXT            the characters the keymap has, with Shift where they need it
//   move X Y             the pointer to X,Y of the screen
//   click X Y            move there and click the left button
//   button left|right|middle down|up
//   sleep MS
// Example: kwin-fake-input click 640 400 Control_L down v tap Control_L up
#include "fake-input-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned LINUX_KEY_LEFTSHIFT = 42;
// Linux key codes are XKB's minus 8.
constexpr unsigned XKB_EVDEV_OFFSET = 8;

struct Globals {
    org_kde_kwin_fake_input* fake_input { nullptr };
};

void on_global(void* data, wl_registry* registry, uint32_t name, char const* interface, uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        globals->fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4));
}

void on_global_remove(void*, wl_registry*, uint32_t) { }

wl_registry_listener const REGISTRY_LISTENER { on_global, on_global_remove };

// Where a keysym sits on the keymap: its key and whether Shift reaches it.
struct KeyPlace {
    unsigned code;
    bool shifted;
};

class Keymap {
public:
    Keymap()
    {
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names {};
        m_keymap = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~Keymap()
    {
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    Keymap(Keymap const&) = delete;
    Keymap& operator=(Keymap const&) = delete;

    [[nodiscard]] std::optional<KeyPlace> find(xkb_keysym_t wanted) const
    {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap); key <= xkb_keymap_max_keycode(m_keymap); ++key) {
            for (xkb_level_index_t level = 0; level < 2; ++level) {
                xkb_keysym_t const* syms = nullptr;
                int count = xkb_keymap_key_get_syms_by_level(m_keymap, key, 0, level, &syms);
                for (int i = 0; i < count; ++i) {
                    if (syms[i] == wanted)
                        return KeyPlace { key - XKB_EVDEV_OFFSET, level == 1 };
                }
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] bool ready() const { return m_keymap != nullptr; }

private:
    xkb_context* m_context { nullptr };
    xkb_keymap* m_keymap { nullptr };
};

class FakeInput {
public:
    FakeInput(wl_display* display, org_kde_kwin_fake_input* fake_input)
        : m_display(display)
        , m_input(fake_input)
    {
        org_kde_kwin_fake_input_authenticate(m_input, "tessaryn tests", "drives the desktop in a test");
    }

    void key(unsigned code, bool pressed)
    {
        org_kde_kwin_fake_input_keyboard_key(m_input, code, pressed ? 1 : 0);
        settle();
    }

    void move(int x, int y)
    {
        org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_int(x), wl_fixed_from_int(y));
        settle();
    }

    void button(unsigned code, bool pressed)
    {
        org_kde_kwin_fake_input_button(m_input, code, pressed ? 1 : 0);
        settle();
    }

private:
    // Sent and handled before the next one, a little apart, as typed by a person.
    void settle()
    {
        wl_display_roundtrip(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    wl_display* m_display;
    org_kde_kwin_fake_input* m_input;
};

std::optional<unsigned> button_code(std::string const& name)
{
    if (name == "left")
        return 0x110;
    if (name == "right")
        return 0x111;
    if (name == "middle")
        return 0x112;
    return std::nullopt;
}

[[noreturn]] void fail(std::string const& message)
{
    std::fprintf(stderr, "kwin-fake-input: %s\n", message.c_str());
    std::exit(2);
}

void press(FakeInput& input, unsigned code, std::string const& how)
{
    if (how != "down" && how != "up" && how != "tap")
        fail("a key wants down, up or tap, not " + how);
    if (how != "up")
        input.key(code, true);
    if (how != "down")
        input.key(code, false);
}

void type_text(FakeInput& input, Keymap const& keymap, std::string const& text)
{
    for (char c : text) {
        auto place = keymap.find(c == '\n' ? XKB_KEY_Return : xkb_utf32_to_keysym(static_cast<unsigned char>(c)));
        if (!place)
            fail(std::string("no key for ") + c);
        if (place->shifted)
            input.key(LINUX_KEY_LEFTSHIFT, true);
        press(input, place->code, "tap");
        if (place->shifted)
            input.key(LINUX_KEY_LEFTSHIFT, false);
    }
}

// Each step: its words and how many it takes.
void run(FakeInput& input, Keymap const& keymap, std::vector<std::string> const& args)
{
    auto want = [&](size_t i, size_t count) {
        if (i + count >= args.size())
            fail(args[i] + " wants " + std::to_string(count) + " more argument(s)");
    };
    for (size_t i = 0; i < args.size();) {
        std::string const& word = args[i];
        if (word == "type") {
            want(i, 1);
            type_text(input, keymap, args[i + 1]);
            i += 2;
        } else if (word == "move" || word == "click") {
            want(i, 2);
            input.move(std::atoi(args[i + 1].c_str()), std::atoi(args[i + 2].c_str()));
            if (word == "click")
                input.button(0x110, true), input.button(0x110, false);
            i += 3;
        } else if (word == "button") {
            want(i, 2);
            auto code = button_code(args[i + 1]);
            if (!code)
                fail("no button " + args[i + 1]);
            input.button(*code, args[i + 2] == "down");
            i += 3;
        } else if (word == "sleep") {
            want(i, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[i + 1].c_str())));
            i += 2;
        } else if (word == "code") {
            want(i, 2);
            press(input, static_cast<unsigned>(std::atoi(args[i + 1].c_str())), args[i + 2]);
            i += 3;
        } else {
            want(i, 1);
            xkb_keysym_t sym = xkb_keysym_from_name(word.c_str(), XKB_KEYSYM_NO_FLAGS);
            auto place = sym == XKB_KEY_NoSymbol ? std::nullopt : keymap.find(sym);
            if (!place)
                fail("no key for " + word);
            press(input, place->code, args[i + 1]);
            i += 2;
        }
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: kwin-fake-input ACTION... (see the comment at the top of its source)");
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        fail("no Wayland display");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display);
    if (!globals.fake_input)
        fail("the compositor offers no org_kde_kwin_fake_input");
    Keymap keymap;
    if (!keymap.ready())
        fail("no keymap");
    {
        FakeInput input(display, globals.fake_input);
        run(input, keymap, std::vector<std::string>(argv + 1, argv + argc));
    }
    org_kde_kwin_fake_input_destroy(globals.fake_input);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
