#include "platform/linux/wayland/foreign_toplevels.hpp"

#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// The foreign-toplevel protocol's two interfaces (version 3), written from its
// description: the manager announces each window as a handle; a handle tells its title,
// app_id and state and can be activated.
namespace {

extern wl_interface const zwlr_foreign_toplevel_handle_v1_interface;

wl_interface const* NO_TYPES[] = { nullptr, nullptr, nullptr, nullptr, nullptr };
wl_interface const* HANDLE_TYPES[] = { &zwlr_foreign_toplevel_handle_v1_interface };
wl_interface const* OUTPUT_TYPES[] = { &wl_output_interface };
wl_interface const* SEAT_TYPES[] = { &wl_seat_interface };
wl_interface const* RECTANGLE_TYPES[] = { &wl_surface_interface, nullptr, nullptr, nullptr, nullptr };

wl_message const MANAGER_REQUESTS[] = { { "stop", "", NO_TYPES } };
wl_message const MANAGER_EVENTS[] = { { "toplevel", "n", HANDLE_TYPES }, { "finished", "", NO_TYPES } };

wl_message const HANDLE_REQUESTS[] = {
    { "set_maximized", "", NO_TYPES },
    { "unset_maximized", "", NO_TYPES },
    { "set_minimized", "", NO_TYPES },
    { "unset_minimized", "", NO_TYPES },
    { "activate", "o", SEAT_TYPES },
    { "close", "", NO_TYPES },
    { "set_rectangle", "oiiii", RECTANGLE_TYPES },
    { "destroy", "", NO_TYPES },
    { "set_fullscreen", "2?o", OUTPUT_TYPES },
    { "unset_fullscreen", "2", NO_TYPES },
};
wl_message const HANDLE_EVENTS[] = {
    { "title", "s", NO_TYPES },
    { "app_id", "s", NO_TYPES },
    { "output_enter", "o", OUTPUT_TYPES },
    { "output_leave", "o", OUTPUT_TYPES },
    { "state", "a", NO_TYPES },
    { "done", "", NO_TYPES },
    { "closed", "", NO_TYPES },
    { "parent", "3?o", HANDLE_TYPES },
};

wl_interface const zwlr_foreign_toplevel_manager_v1_interface
    = { "zwlr_foreign_toplevel_manager_v1", 3, 1, MANAGER_REQUESTS, 2, MANAGER_EVENTS };
wl_interface const zwlr_foreign_toplevel_handle_v1_interface
    = { "zwlr_foreign_toplevel_handle_v1", 3, 10, HANDLE_REQUESTS, 8, HANDLE_EVENTS };

enum : uint32_t {
    HANDLE_ACTIVATE = 4,
    HANDLE_DESTROY = 7,
    STATE_ACTIVATED = 2,
};

}

namespace tessaryn::platform::wayland {

namespace {

    struct Window {
        wl_proxy* handle { nullptr };
        std::string app_id;
        bool activated { false };
        bool closed { false };
    };

    struct Session {
        wl_display* display { nullptr };
        wl_registry* registry { nullptr };
        wl_seat* seat { nullptr };
        wl_proxy* manager { nullptr };
        // In the order the compositor announced them: the newest last.
        std::vector<std::unique_ptr<Window>> windows;

        ~Session()
        {
            for (auto& window : windows) {
                wl_proxy_marshal(window->handle, HANDLE_DESTROY);
                wl_proxy_destroy(window->handle);
            }
            if (manager)
                wl_proxy_destroy(manager);
            if (seat)
                wl_seat_destroy(seat);
            if (registry)
                wl_registry_destroy(registry);
            if (display) {
                wl_display_roundtrip(display);
                wl_display_disconnect(display);
            }
        }
    };

    void on_title(void*, wl_proxy*, char const*) { }
    void on_app_id(void* data, wl_proxy*, char const* app_id)
    {
        static_cast<Window*>(data)->app_id = app_id;
    }
    void on_output(void*, wl_proxy*, wl_proxy*) { }
    void on_state(void* data, wl_proxy*, wl_array* states)
    {
        auto* window = static_cast<Window*>(data);
        window->activated = false;
        auto const* state = static_cast<uint32_t const*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            window->activated = window->activated || state[i] == STATE_ACTIVATED;
    }
    void on_done(void*, wl_proxy*) { }
    void on_closed(void* data, wl_proxy*)
    {
        static_cast<Window*>(data)->closed = true;
    }
    void on_parent(void*, wl_proxy*, wl_proxy*) { }

    struct HandleListener {
        void (*title)(void*, wl_proxy*, char const*);
        void (*app_id)(void*, wl_proxy*, char const*);
        void (*output_enter)(void*, wl_proxy*, wl_proxy*);
        void (*output_leave)(void*, wl_proxy*, wl_proxy*);
        void (*state)(void*, wl_proxy*, wl_array*);
        void (*done)(void*, wl_proxy*);
        void (*closed)(void*, wl_proxy*);
        void (*parent)(void*, wl_proxy*, wl_proxy*);
    };
    HandleListener const HANDLE_LISTENER { on_title, on_app_id, on_output, on_output, on_state, on_done, on_closed,
        on_parent };

    void on_toplevel(void* data, wl_proxy*, wl_proxy* handle)
    {
        auto* session = static_cast<Session*>(data);
        auto window = std::make_unique<Window>();
        window->handle = handle;
        wl_proxy_add_listener(
            handle, reinterpret_cast<void (**)(void)>(const_cast<HandleListener*>(&HANDLE_LISTENER)), window.get());
        session->windows.push_back(std::move(window));
    }
    void on_finished(void*, wl_proxy*) { }

    struct ManagerListener {
        void (*toplevel)(void*, wl_proxy*, wl_proxy*);
        void (*finished)(void*, wl_proxy*);
    };
    ManagerListener const MANAGER_LISTENER { on_toplevel, on_finished };

    void on_global(void* data, wl_registry* registry, uint32_t name, char const* interface, uint32_t version)
    {
        auto* session = static_cast<Session*>(data);
        if (std::strcmp(interface, "wl_seat") == 0 && !session->seat)
            session->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && !session->manager)
            session->manager = static_cast<wl_proxy*>(wl_registry_bind(
                registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min<uint32_t>(version, 3)));
    }
    void on_global_remove(void*, wl_registry*, uint32_t) { }
    wl_registry_listener const REGISTRY_LISTENER { on_global, on_global_remove };

    Result<std::unique_ptr<Session>> open_session()
    {
        auto session = std::make_unique<Session>();
        session->display = wl_display_connect(nullptr);
        if (!session->display)
            return fail("No connection to the Wayland compositor");
        session->registry = wl_display_get_registry(session->display);
        wl_registry_add_listener(session->registry, &REGISTRY_LISTENER, session.get());
        if (wl_display_roundtrip(session->display) < 0)
            return fail("The Wayland compositor closed the connection");
        if (!session->manager)
            return fail("The Wayland compositor does not list its windows");
        wl_proxy_add_listener(session->manager,
            reinterpret_cast<void (**)(void)>(const_cast<ManagerListener*>(&MANAGER_LISTENER)), session.get());
        // The windows, then each window's app_id and state.
        if (wl_display_roundtrip(session->display) < 0 || wl_display_roundtrip(session->display) < 0)
            return fail("The Wayland compositor closed the connection");
        return session;
    }

}

Result<std::string> activated_app_id()
{
    TRY_ASSIGN(session, open_session());
    for (auto const& window : session->windows) {
        if (window->activated && !window->closed)
            return window->app_id;
    }
    return fail("No window is active");
}

Result<void> activate_app_id(std::string const& app_id, std::chrono::milliseconds timeout)
{
    TRY_ASSIGN(session, open_session());
    Window* target = nullptr;
    for (auto const& window : session->windows) {
        if (window->app_id == app_id && !window->closed)
            target = window.get();
    }
    if (!target)
        return fail("No window of " + app_id + " is open");
    if (target->activated)
        return {};
    if (!session->seat)
        return fail("The Wayland compositor has no seat");
    wl_proxy_marshal(target->handle, HANDLE_ACTIVATE, session->seat);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (wl_display_roundtrip(session->display) < 0)
            return fail("The Wayland compositor closed the connection");
        if (target->activated)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fail(app_id + " did not become active");
}

}
