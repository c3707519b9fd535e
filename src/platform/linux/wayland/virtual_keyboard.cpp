#include "platform/linux/wayland/virtual_keyboard.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

// The virtual-keyboard protocol's two interfaces, written from its description: the
// manager makes a keyboard for a seat; the keyboard takes a keymap, keys and modifiers.
namespace {

wl_interface const* NO_TYPES[] = { nullptr, nullptr, nullptr, nullptr };
extern wl_interface const zwp_virtual_keyboard_v1_interface;
wl_interface const* CREATE_TYPES[] = { &wl_seat_interface, &zwp_virtual_keyboard_v1_interface };

wl_message const MANAGER_REQUESTS[] = {
    { "create_virtual_keyboard", "on", CREATE_TYPES },
};
wl_message const KEYBOARD_REQUESTS[] = {
    { "keymap", "uhu", NO_TYPES },
    { "key", "uuu", NO_TYPES },
    { "modifiers", "uuuu", NO_TYPES },
    { "destroy", "", NO_TYPES },
};

wl_interface const zwp_virtual_keyboard_manager_v1_interface
    = { "zwp_virtual_keyboard_manager_v1", 1, 1, MANAGER_REQUESTS, 0, nullptr };
wl_interface const zwp_virtual_keyboard_v1_interface
    = { "zwp_virtual_keyboard_v1", 1, 4, KEYBOARD_REQUESTS, 0, nullptr };

enum : uint32_t {
    MANAGER_CREATE = 0,
    KEYBOARD_KEYMAP = 0,
    KEYBOARD_KEY = 1,
    KEYBOARD_MODIFIERS = 2,
    KEYBOARD_DESTROY = 3,
};

constexpr uint32_t KEYMAP_FORMAT_XKB_V1 = 1;
constexpr uint32_t KEY_RELEASED = 0;
constexpr uint32_t KEY_PRESSED = 1;
// xkb key codes are evdev codes plus 8.
constexpr uint32_t EVDEV_OFFSET = 8;

}

namespace tessaryn::platform::wayland {

namespace {

    struct Globals {
        wl_seat* seat { nullptr };
        wl_proxy* manager { nullptr };
    };

    void on_global(void* data, wl_registry* registry, uint32_t name, char const* interface, uint32_t version)
    {
        auto* globals = static_cast<Globals*>(data);
        if (std::strcmp(interface, "wl_seat") == 0 && !globals->seat)
            globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 && !globals->manager)
            globals->manager = static_cast<wl_proxy*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        (void)version;
    }
    void on_global_remove(void*, wl_registry*, uint32_t) { }
    wl_registry_listener const REGISTRY_LISTENER { on_global, on_global_remove };

    // The seat's keyboard as the compositor describes it to every client.
    struct SeatKeyboard {
        uint32_t capabilities { 0 };
        bool capabilities_known { false };
        std::optional<std::string> keymap;
    };

    void on_capabilities(void* data, wl_seat*, uint32_t capabilities)
    {
        auto* seat = static_cast<SeatKeyboard*>(data);
        seat->capabilities = capabilities;
        seat->capabilities_known = true;
    }
    void on_seat_name(void*, wl_seat*, char const*) { }
    wl_seat_listener const SEAT_LISTENER { on_capabilities, on_seat_name };

    void on_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        auto* seat = static_cast<SeatKeyboard*>(data);
        if (format == KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                // The text ends with a NUL the size counts.
                seat->keymap
                    = std::string(static_cast<char const*>(mapped), strnlen(static_cast<char const*>(mapped), size));
                munmap(mapped, size);
            }
        }
        close(fd);
    }
    void on_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { }
    void on_leave(void*, wl_keyboard*, uint32_t, wl_surface*) { }
    void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) { }
    void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { }
    void on_repeat(void*, wl_keyboard*, int32_t, int32_t) { }
    wl_keyboard_listener const KEYBOARD_LISTENER { on_keymap, on_enter, on_leave, on_key, on_modifiers, on_repeat };

    struct Connection {
        wl_display* display { nullptr };
        wl_registry* registry { nullptr };
        Globals globals;
        ~Connection()
        {
            if (globals.manager)
                wl_proxy_destroy(globals.manager);
            if (globals.seat)
                wl_seat_destroy(globals.seat);
            if (registry)
                wl_registry_destroy(registry);
            if (display)
                wl_display_disconnect(display);
        }
    };

    Result<std::unique_ptr<Connection>> connect()
    {
        auto connection = std::make_unique<Connection>();
        connection->display = wl_display_connect(nullptr);
        if (!connection->display)
            return fail("No connection to the Wayland compositor");
        connection->registry = wl_display_get_registry(connection->display);
        wl_registry_add_listener(connection->registry, &REGISTRY_LISTENER, &connection->globals);
        if (wl_display_roundtrip(connection->display) < 0)
            return fail("The Wayland compositor closed the connection");
        if (!connection->globals.seat)
            return fail("The Wayland compositor has no seat");
        if (!connection->globals.manager)
            return fail("The Wayland compositor offers no virtual keyboard");
        return connection;
    }

    // The keymap of the seat's keyboard, or none when the seat has no keyboard.
    std::optional<std::string> seat_keymap(Connection& connection)
    {
        SeatKeyboard seat;
        wl_seat_add_listener(connection.globals.seat, &SEAT_LISTENER, &seat);
        wl_display_roundtrip(connection.display);
        if (!(seat.capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
            return std::nullopt;
        wl_keyboard* keyboard = wl_seat_get_keyboard(connection.globals.seat);
        wl_keyboard_add_listener(keyboard, &KEYBOARD_LISTENER, &seat);
        wl_display_roundtrip(connection.display);
        wl_keyboard_destroy(keyboard);
        return seat.keymap;
    }

    struct XkbKeymap {
        xkb_context* context { xkb_context_new(XKB_CONTEXT_NO_FLAGS) };
        xkb_keymap* keymap { nullptr };
        ~XkbKeymap()
        {
            if (keymap)
                xkb_keymap_unref(keymap);
            if (context)
                xkb_context_unref(context);
        }
    };

    bool load_keymap(XkbKeymap& xkb, std::optional<std::string> const& text)
    {
        if (!xkb.context)
            return false;
        if (text)
            xkb.keymap = xkb_keymap_new_from_string(
                xkb.context, text->c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!xkb.keymap)
            xkb.keymap = xkb_keymap_new_from_names(xkb.context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
        return xkb.keymap != nullptr;
    }

    struct Key {
        xkb_keycode_t code { 0 };
        bool shifted { false };
    };

    // The first key whose first level (or second: with Shift) of the first layout gives
    // the key symbol.
    Result<Key> key_for(xkb_keymap* keymap, uint32_t wanted)
    {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
                xkb_keysym_t const* symbols = nullptr;
                int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &symbols);
                for (int i = 0; i < count; ++i) {
                    if (symbols[i] == wanted)
                        return Key { code, level == 1 };
                }
            }
        }
        char name[64] {};
        xkb_keysym_get_name(wanted, name, sizeof name);
        return fail(std::string("The keyboard layout has no key for ") + name);
    }

    struct Keymap {
        int fd { -1 };
        uint32_t size { 0 };
        ~Keymap()
        {
            if (fd >= 0)
                close(fd);
        }
    };

    bool share_keymap(xkb_keymap* keymap, Keymap& shared)
    {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        if (!text)
            return false;
        size_t size = std::strlen(text) + 1;
        shared.fd = memfd_create("tessaryn-keymap", MFD_CLOEXEC);
        bool written = shared.fd >= 0 && write(shared.fd, text, size) == static_cast<ssize_t>(size);
        std::free(text);
        shared.size = static_cast<uint32_t>(size);
        return written;
    }

    uint32_t milliseconds_now()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
    }

    wl_proxy* create_keyboard(Connection& connection, xkb_keymap* keymap)
    {
        Keymap shared;
        if (!share_keymap(keymap, shared))
            return nullptr;
        auto* keyboard = wl_proxy_marshal_constructor(connection.globals.manager, MANAGER_CREATE,
            &zwp_virtual_keyboard_v1_interface, connection.globals.seat, nullptr);
        if (!keyboard)
            return nullptr;
        wl_proxy_marshal(keyboard, KEYBOARD_KEYMAP, KEYMAP_FORMAT_XKB_V1, shared.fd, shared.size);
        return keyboard;
    }

    void destroy_keyboard(wl_proxy* keyboard)
    {
        wl_proxy_marshal(keyboard, KEYBOARD_DESTROY);
        wl_proxy_destroy(keyboard);
    }

}

namespace {

    // One virtual keyboard for a run of keys, with the seat keyboard's own keymap. It
    // keeps its own modifier state and sends it with every change: the modifiers of
    // other keyboards (a key the user holds) do not count while its keys go out.
    class KeyRun {
    public:
        static Result<std::unique_ptr<KeyRun>> open()
        {
            auto run = std::unique_ptr<KeyRun>(new KeyRun());
            TRY_ASSIGN(connection, connect());
            run->m_connection = std::move(connection);
            if (!load_keymap(run->m_xkb, seat_keymap(*run->m_connection)))
                return fail("No keymap to send keys with");
            run->m_state = xkb_state_new(run->m_xkb.keymap);
            if (!run->m_state)
                return fail("No keymap to send keys with");
            return run;
        }

        ~KeyRun()
        {
            if (m_keyboard)
                destroy_keyboard(m_keyboard);
            if (m_connection)
                wl_display_roundtrip(m_connection->display);
            if (m_state)
                xkb_state_unref(m_state);
        }

        Result<Key> key(uint32_t keysym) { return key_for(m_xkb.keymap, keysym); }

        Result<void> start()
        {
            m_keyboard = create_keyboard(*m_connection, m_xkb.keymap);
            if (!m_keyboard)
                return fail("The virtual keyboard could not be made");
            // Clients take the keymap before the first key; keys sent with it may be read
            // against the previous one.
            wl_display_roundtrip(m_connection->display);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            send_modifiers();
            return {};
        }

        void send(xkb_keycode_t code, bool pressed)
        {
            wl_proxy_marshal(m_keyboard, KEYBOARD_KEY, milliseconds_now(), code - EVDEV_OFFSET,
                pressed ? KEY_PRESSED : KEY_RELEASED);
            xkb_state_update_key(m_state, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
            send_modifiers();
        }

        Result<void> finish()
        {
            if (wl_display_roundtrip(m_connection->display) < 0)
                return fail("The Wayland compositor closed the connection while the keys were sent");
            return {};
        }

    private:
        KeyRun() = default;

        void send_modifiers()
        {
            wl_proxy_marshal(m_keyboard, KEYBOARD_MODIFIERS,
                xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
                xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
                xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
                xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
        }

        std::unique_ptr<Connection> m_connection;
        XkbKeymap m_xkb;
        xkb_state* m_state { nullptr };
        wl_proxy* m_keyboard { nullptr };
    };

}

Result<void> VirtualKeyboardKeys::press_chord(KeyChord const& chord)
{
    TRY_ASSIGN(run, KeyRun::open());
    std::vector<xkb_keycode_t> modifiers;
    for (auto keysym : chord.modifiers) {
        TRY_ASSIGN(modifier, run->key(keysym));
        modifiers.push_back(modifier.code);
    }
    TRY_ASSIGN(key, run->key(chord.key));
    TRY(run->start());
    for (auto code : modifiers)
        run->send(code, true);
    run->send(key.code, true);
    run->send(key.code, false);
    for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code)
        run->send(*code, false);
    return run->finish();
}

Result<void> VirtualKeyboardKeys::type(std::vector<uint32_t> const& keysyms)
{
    TRY_ASSIGN(run, KeyRun::open());
    TRY_ASSIGN(shift, run->key(XKB_KEY_Shift_L));
    std::vector<Key> keys;
    for (auto keysym : keysyms) {
        TRY_ASSIGN(key, run->key(keysym));
        keys.push_back(key);
    }
    TRY(run->start());
    for (auto const& key : keys) {
        if (key.shifted)
            run->send(shift.code, true);
        run->send(key.code, true);
        run->send(key.code, false);
        if (key.shifted)
            run->send(shift.code, false);
    }
    return run->finish();
}

struct HeldKeyboard::State {
    std::unique_ptr<Connection> connection;
    XkbKeymap xkb;
    xkb_state* keys { nullptr };
    wl_proxy* keyboard { nullptr };
    ~State()
    {
        if (keys)
            xkb_state_unref(keys);
    }
};

HeldKeyboard::HeldKeyboard()
{
    auto connection = connect();
    if (!connection) {
        m_error = connection.error().message();
        return;
    }
    auto state = std::make_unique<State>();
    state->connection = std::move(*connection);
    if (!load_keymap(state->xkb, std::nullopt)) {
        m_error = "No default keymap";
        return;
    }
    state->keys = xkb_state_new(state->xkb.keymap);
    state->keyboard = create_keyboard(*state->connection, state->xkb.keymap);
    if (!state->keys || !state->keyboard || wl_display_roundtrip(state->connection->display) < 0) {
        m_error = "The virtual keyboard could not be made";
        return;
    }
    m_state = state.release();
}

HeldKeyboard::~HeldKeyboard()
{
    if (!m_state)
        return;
    if (m_state->keyboard)
        destroy_keyboard(m_state->keyboard);
    wl_display_roundtrip(m_state->connection->display);
    delete m_state;
}

Result<void> HeldKeyboard::set_key(std::string const& keysym_name, bool pressed)
{
    if (!m_state)
        return fail(m_error);
    TRY_ASSIGN(key, key_for(m_state->xkb.keymap, xkb_keysym_from_name(keysym_name.c_str(), XKB_KEYSYM_NO_FLAGS)));
    wl_proxy_marshal(m_state->keyboard, KEYBOARD_KEY, milliseconds_now(), key.code - EVDEV_OFFSET,
        pressed ? KEY_PRESSED : KEY_RELEASED);
    xkb_state_update_key(m_state->keys, key.code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal(m_state->keyboard, KEYBOARD_MODIFIERS,
        xkb_state_serialize_mods(m_state->keys, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(m_state->keys, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(m_state->keys, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(m_state->keys, XKB_STATE_LAYOUT_EFFECTIVE));
    if (wl_display_flush(m_state->connection->display) < 0)
        return fail("The Wayland compositor closed the connection");
    return {};
}

void HeldKeyboard::run()
{
    if (m_state)
        while (wl_display_dispatch(m_state->connection->display) >= 0) { }
}

}
