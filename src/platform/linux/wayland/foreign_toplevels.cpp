#include "platform/linux/wayland/foreign_toplevels.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <fmt/format.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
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

    constexpr auto ROUNDTRIP_LIMIT = std::chrono::seconds(1);

    struct Toplevel {
        ForeignToplevelWindows::Session* session { nullptr };
        wl_proxy* handle { nullptr };
        uint64_t id { 0 };
        std::string app_id;
        bool activated { false };
    };

}

// Callbacks run on the reading thread with `mutex` held; callers take it to look.
struct ForeignToplevelWindows::Session {
    wl_display* display { nullptr };
    wl_registry* registry { nullptr };
    wl_seat* seat { nullptr };
    wl_proxy* manager { nullptr };
    // In the order the compositor announced them: the newest last.
    std::vector<std::unique_ptr<Toplevel>> windows;
    uint64_t next_id { 1 };
    uint64_t syncs_done { 0 };
    bool dead { false };

    std::mutex mutex;
    std::condition_variable changed;
    int wake { -1 };
    std::thread reader;

    ~Session()
    {
        if (reader.joinable()) {
            uint64_t one = 1;
            (void)::write(wake, &one, sizeof one);
            reader.join();
        }
        if (wake >= 0)
            ::close(wake);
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
        if (display)
            wl_display_disconnect(display);
    }

    void read_until_stopped()
    {
        int fd = wl_display_get_fd(display);
        for (;;) {
            {
                std::lock_guard lock(mutex);
                while (wl_display_prepare_read(display) != 0)
                    wl_display_dispatch_pending(display);
                wl_display_flush(display);
            }
            pollfd watch[2] { { fd, POLLIN, 0 }, { wake, POLLIN, 0 } };
            ::poll(watch, 2, -1);
            std::lock_guard lock(mutex);
            if (watch[1].revents) {
                wl_display_cancel_read(display);
                return;
            }
            bool failed = false;
            if (watch[0].revents & POLLIN) {
                failed = wl_display_read_events(display) < 0;
            } else {
                wl_display_cancel_read(display);
                failed = (watch[0].revents & (POLLERR | POLLHUP)) != 0;
            }
            if (failed || wl_display_dispatch_pending(display) < 0) {
                dead = true;
                changed.notify_all();
                return;
            }
            changed.notify_all();
        }
    }

    // Waits until the compositor has answered everything asked so far. Called with `lock` held.
    Result<void> roundtrip(std::unique_lock<std::mutex>& lock)
    {
        if (dead)
            return fail("The Wayland compositor closed the connection");
        static wl_callback_listener const LISTENER { [](void* data, wl_callback* callback, uint32_t) {
            auto* session = static_cast<Session*>(data);
            ++session->syncs_done;
            wl_callback_destroy(callback);
        } };
        uint64_t const wanted = syncs_done + 1;
        wl_callback* callback = wl_display_sync(display);
        wl_callback_add_listener(callback, &LISTENER, this);
        wl_display_flush(display);
        if (!changed.wait_for(lock, ROUNDTRIP_LIMIT, [&] { return dead || syncs_done >= wanted; }) || dead)
            return fail("The Wayland compositor did not answer");
        return {};
    }

    Toplevel* find(uint64_t id)
    {
        for (auto& window : windows) {
            if (window->id == id)
                return window.get();
        }
        return nullptr;
    }

    // The window as the compositor has it now (called with `lock` held).
    Result<Toplevel*> look_up(std::unique_lock<std::mutex>& lock, DesktopWindow const& target)
    {
        TRY(roundtrip(lock));
        auto* window = find(target.id);
        if (!window)
            return fail(fmt::format("The window of {} was closed", target.app));
        return window;
    }
};

namespace {

    using Session = ForeignToplevelWindows::Session;

    std::string window_name(std::string const& app_id)
    {
        return app_id == OWN_APP_ID ? std::string("Tessaryn") : app_id;
    }

    void on_title(void*, wl_proxy*, char const*) { }
    void on_app_id(void* data, wl_proxy*, char const* app_id)
    {
        static_cast<Toplevel*>(data)->app_id = app_id;
    }
    void on_output(void*, wl_proxy*, wl_proxy*) { }
    void on_state(void* data, wl_proxy*, wl_array* states)
    {
        auto* window = static_cast<Toplevel*>(data);
        window->activated = false;
        auto const* state = static_cast<uint32_t const*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            window->activated = window->activated || state[i] == STATE_ACTIVATED;
    }
    void on_done(void*, wl_proxy*) { }
    // A closed window's handle is destroyed at once: its number is never named again.
    void on_closed(void* data, wl_proxy* handle)
    {
        auto* window = static_cast<Toplevel*>(data);
        auto& windows = window->session->windows;
        wl_proxy_marshal(handle, HANDLE_DESTROY);
        wl_proxy_destroy(handle);
        std::erase_if(windows, [window](auto const& listed) { return listed.get() == window; });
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
        auto window = std::make_unique<Toplevel>();
        window->session = session;
        window->handle = handle;
        window->id = session->next_id++;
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

}

Result<std::shared_ptr<ForeignToplevelWindows>> ForeignToplevelWindows::connect()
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
    session->wake = ::eventfd(0, EFD_CLOEXEC);
    if (session->wake < 0)
        return fail("cannot make an event file for the window list");
    auto* reading = session.get();
    session->reader = std::thread([reading] { reading->read_until_stopped(); });
    return std::shared_ptr<ForeignToplevelWindows>(new ForeignToplevelWindows(std::move(session)));
}

ForeignToplevelWindows::ForeignToplevelWindows(std::unique_ptr<Session> session)
    : m_session(std::move(session))
{
}

ForeignToplevelWindows::~ForeignToplevelWindows() = default;

Result<DesktopWindow> ForeignToplevelWindows::front_window()
{
    std::unique_lock lock(m_session->mutex);
    TRY(m_session->roundtrip(lock));
    for (auto const& window : m_session->windows) {
        if (window->activated)
            return DesktopWindow { window->id, window_name(window->app_id), "" };
    }
    return fail("No window is active");
}

Result<void> ForeignToplevelWindows::activate(DesktopWindow const& target)
{
    std::unique_lock lock(m_session->mutex);
    TRY_ASSIGN(window, m_session->look_up(lock, target));
    if (window->activated)
        return {};
    if (!m_session->seat)
        return fail("The Wayland compositor has no seat");
    wl_proxy_marshal(window->handle, HANDLE_ACTIVATE, m_session->seat);
    wl_display_flush(m_session->display);
    // `window` may be freed by a close while the lock is released: look it up again.
    bool const came = m_session->changed.wait_for(lock, activation_timeout, [&] {
        auto* now = m_session->find(target.id);
        return m_session->dead || !now || now->activated;
    });
    auto* now = m_session->find(target.id);
    if (!now)
        return fail(fmt::format("The window of {} was closed", target.app));
    if (!came || !now->activated)
        return fail(fmt::format("The window of {} did not come to the front", target.app));
    return {};
}

Result<void> ForeignToplevelWindows::check_focus(DesktopWindow const& target)
{
    std::unique_lock lock(m_session->mutex);
    TRY_ASSIGN(window, m_session->look_up(lock, target));
    if (!window->activated)
        return fail(fmt::format("The window of {} is no longer in front", target.app));
    return {};
}

}
