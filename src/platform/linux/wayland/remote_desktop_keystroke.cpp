#include "platform/linux/wayland/remote_desktop_keystroke.hpp"

#include "base/log/log.hpp"
#include "platform/linux/wayland/portal_request.hpp"

#include <X11/keysym.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tessaryn::platform::wayland {

namespace {

    constexpr std::string_view TARGET = log::target::PASTE;
    constexpr char const* INTERFACE = "org.freedesktop.portal.RemoteDesktop";
    constexpr uint32_t DEVICE_KEYBOARD = 1;
    // Kept until the user revokes it.
    constexpr uint32_t PERSIST_UNTIL_REVOKED = 2;
    constexpr uint32_t KEY_PRESSED = 1;
    constexpr uint32_t KEY_RELEASED = 0;

    enum class Phase {
        Idle,
        Starting,
        Ready,
        Failed,
    };

    std::string read_token(std::filesystem::path const& file)
    {
        std::ifstream in(file);
        std::string token;
        std::getline(in, token);
        return token;
    }

    void write_token(std::filesystem::path const& file, std::string const& token)
    {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        auto temporary = file;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << token << "\n";
            if (!out)
                return;
        }
        std::filesystem::permissions(
            temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
        std::filesystem::rename(temporary, file, error);
    }

}

// The portal conversation runs on a thread with a main context of its own, so its
// answers arrive while the main thread is busy or waiting.
struct RemoteDesktopKeys::Worker {
    std::filesystem::path token_file;
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds keystroke_wait;
    GMainContext* context { g_main_context_new() };
    GMainLoop* loop { g_main_loop_new(context, FALSE) };
    std::thread thread;
    GDBusConnection* bus { nullptr };

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase { Phase::Idle };
    std::string session;
    // How many attempts have failed so far.
    uint64_t failures { 0 };

    // The pending request (worker thread only).
    guint response { 0 };
    GSource* timer { nullptr };
    std::function<void(uint32_t, GVariant*)> on_response;
    bool asked_again { false };
    // The window the desktop's question comes above (worker thread only).
    std::string parent_window;

    Worker(std::filesystem::path file, std::chrono::milliseconds limit, std::chrono::milliseconds keystroke)
        : token_file(std::move(file))
        , timeout(limit)
        , keystroke_wait(keystroke)
    {
        thread = std::thread([this] {
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            cancel_request();
            if (bus)
                g_object_unref(bus);
            g_main_context_pop_thread_default(context);
        });
    }

    ~Worker()
    {
        g_main_loop_quit(loop);
        thread.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void post(std::function<void()> work)
    {
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(work)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    void set_phase(Phase next, std::string started = {})
    {
        {
            std::lock_guard lock(mutex);
            phase = next;
            session = std::move(started);
            failures += next == Phase::Failed ? 1 : 0;
        }
        changed.notify_all();
    }

    void give_up(std::string const& reason)
    {
        cancel_request();
        log::warn(
            TARGET, "Remote desktop through the desktop portal: {}; asked for again when a dictation begins", reason);
        set_phase(Phase::Failed);
    }

    void cancel_request()
    {
        if (response)
            g_dbus_connection_signal_unsubscribe(bus, response);
        if (timer) {
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        response = 0;
        timer = nullptr;
        on_response = nullptr;
    }

    // A request answered by Response on its Request object, within the time-out unless the
    // answer is the user's.
    void request(char const* method, GVariant* parameters, std::string const& token, bool wait_for_user,
        std::function<void(uint32_t, GVariant*)> handler)
    {
        cancel_request();
        on_response = std::move(handler);
        response = g_dbus_connection_signal_subscribe(
            bus, PORTAL, "org.freedesktop.portal.Request", "Response", portal_request_path(bus, token).c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters,
                gpointer data) {
                auto* self = static_cast<Worker*>(data);
                if (!self->on_response || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
                    return;
                uint32_t code = 0;
                GVariant* results = nullptr;
                g_variant_get(parameters, "(u@a{sv})", &code, &results);
                auto handler = std::move(self->on_response);
                self->cancel_request();
                handler(code, results);
                g_variant_unref(results);
            },
            this, nullptr);
        if (!wait_for_user) {
            timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
            struct Expiry {
                Worker* self;
                std::string method;
            };
            g_source_set_callback(
                timer,
                [](gpointer data) {
                    auto* expiry = static_cast<Expiry*>(data);
                    g_source_unref(expiry->self->timer);
                    expiry->self->timer = nullptr;
                    expiry->self->give_up(expiry->method + " got no answer within "
                        + std::to_string(expiry->self->timeout.count()) + " ms");
                    return G_SOURCE_REMOVE;
                },
                new Expiry { this, method }, [](gpointer data) { delete static_cast<Expiry*>(data); });
            g_source_attach(timer, context);
        }
        struct Call {
            Worker* self;
            std::string method;
        };
        g_dbus_connection_call(
            bus, PORTAL, PORTAL_PATH, INTERFACE, method, parameters, G_VARIANT_TYPE("(o)"), PORTAL_CALL_FLAGS,
            static_cast<int>(timeout.count()), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> call(static_cast<Call*>(data));
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (reply)
                    g_variant_unref(reply);
                if (error) {
                    call->self->give_up(call->method + " failed: " + error->message);
                    g_error_free(error);
                }
            },
            new Call { this, method });
    }

    void close_session(std::string const& handle)
    {
        g_dbus_connection_call(bus, PORTAL, handle.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
            PORTAL_CALL_FLAGS, -1, nullptr, nullptr, nullptr);
    }

    void begin()
    {
        if (!bus) {
            GError* error = nullptr;
            bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (!bus) {
                std::string reason = std::string("no session bus (") + error->message + ")";
                g_error_free(error);
                give_up(reason);
                return;
            }
        }
        set_phase(Phase::Starting);
        when_portal_ready(bus, PORTAL_START_LIMIT, [this](std::optional<std::string> missing) {
            if (missing)
                give_up(*missing);
            else
                create_session();
        });
    }

    void create_session()
    {
        auto create = next_portal_token("rd");
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(create.c_str()));
        g_variant_builder_add(
            &options, "{sv}", "session_handle_token", g_variant_new_string(next_portal_token("rd").c_str()));
        request("CreateSession", g_variant_new("(a{sv})", &options), create, false,
            [this](uint32_t code, GVariant* results) {
                char const* handle = nullptr;
                if (code != 0) {
                    give_up("CreateSession was refused (response " + std::to_string(code) + ")");
                    return;
                }
                if (!g_variant_lookup(results, "session_handle", "&o", &handle)
                    && !g_variant_lookup(results, "session_handle", "&s", &handle)) {
                    give_up("CreateSession gave no session");
                    return;
                }
                select_devices(handle);
            });
    }

    void select_devices(std::string const& handle)
    {
        auto saved = read_token(token_file);
        auto select = next_portal_token("rd");
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(select.c_str()));
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(DEVICE_KEYBOARD));
        g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(PERSIST_UNTIL_REVOKED));
        if (!saved.empty())
            g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(saved.c_str()));
        request("SelectDevices", g_variant_new("(oa{sv})", handle.c_str(), &options), select, false,
            [this, handle, restored = !saved.empty()](uint32_t code, GVariant*) {
                if (code != 0) {
                    retry_or_give_up(
                        handle, restored, "SelectDevices was refused (response " + std::to_string(code) + ")");
                    return;
                }
                start_session(handle, restored);
            });
    }

    void start_session(std::string const& handle, bool restored)
    {
        auto start = next_portal_token("rd");
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(start.c_str()));
        request("Start", g_variant_new("(osa{sv})", handle.c_str(), parent_window.c_str(), &options), start, true,
            [this, handle, restored](uint32_t code, GVariant* results) {
                uint32_t devices = 0;
                g_variant_lookup(results, "devices", "u", &devices);
                if (code != 0 || !(devices & DEVICE_KEYBOARD)) {
                    retry_or_give_up(handle, restored,
                        code != 0 ? "Start was refused (response " + std::to_string(code) + ")"
                                  : std::string("Start gave no keyboard"));
                    return;
                }
                char const* token = nullptr;
                if (g_variant_lookup(results, "restore_token", "&s", &token) && token && *token)
                    write_token(token_file, token);
                log::info(TARGET, "Paste keystroke through the desktop portal's remote desktop session");
                set_phase(Phase::Ready, handle);
            });
    }

    // A restored permission the portal rejects is forgotten and asked for again, once.
    void retry_or_give_up(std::string const& handle, bool restored, std::string const& reason)
    {
        close_session(handle);
        if (restored && !asked_again) {
            asked_again = true;
            std::error_code error;
            std::filesystem::remove(token_file, error);
            begin();
            return;
        }
        give_up(reason);
    }
};

RemoteDesktopKeys::RemoteDesktopKeys(std::filesystem::path token_file, std::chrono::milliseconds request_timeout,
    std::chrono::milliseconds keystroke_wait)
    : m_worker(std::make_unique<Worker>(std::move(token_file), request_timeout, keystroke_wait))
{
}

RemoteDesktopKeys::~RemoteDesktopKeys() = default;

void RemoteDesktopKeys::start(std::string parent_window)
{
    auto* worker = m_worker.get();
    worker->post([worker, parent = std::move(parent_window)] {
        worker->parent_window = parent;
        bool idle = false;
        {
            std::lock_guard lock(worker->mutex);
            idle = worker->phase == Phase::Idle;
        }
        if (idle)
            worker->begin();
    });
}

void RemoteDesktopKeys::prepare()
{
    auto* worker = m_worker.get();
    worker->post([worker] {
        bool failed = false;
        {
            std::lock_guard lock(worker->mutex);
            failed = worker->phase == Phase::Failed;
        }
        if (failed) {
            // The question comes on its own now, not above our main window: once answered,
            // the desktop gives the focus back to the window the user is dictating into.
            worker->parent_window.clear();
            worker->asked_again = false;
            worker->begin();
        }
    });
}

// Every modifier key is released first: a key the user holds would change the chord.
Result<void> RemoteDesktopKeys::press_chord(KeyChord const& chord)
{
    prepare();
    std::string session;
    {
        std::unique_lock lock(m_worker->mutex);
        // Until the session is there, or the attempt under way (or the one asked for
        // again) has failed.
        auto const failures = m_worker->failures;
        m_worker->changed.wait_for(lock, m_worker->keystroke_wait,
            [&] { return m_worker->phase == Phase::Ready || m_worker->failures > failures; });
        if (m_worker->phase != Phase::Ready)
            return fail("The desktop portal gave no remote desktop session to send keys with");
        session = m_worker->session;
    }
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (auto keysym : held_modifier_keysyms())
        keys.emplace_back(keysym, KEY_RELEASED);
    for (auto keysym : chord.modifiers)
        keys.emplace_back(keysym, KEY_PRESSED);
    keys.emplace_back(chord.key, KEY_PRESSED);
    keys.emplace_back(chord.key, KEY_RELEASED);
    for (auto keysym = chord.modifiers.rbegin(); keysym != chord.modifiers.rend(); ++keysym)
        keys.emplace_back(*keysym, KEY_RELEASED);
    auto* bus = m_worker->bus;
    for (auto [keysym, state] : keys) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, PORTAL, PORTAL_PATH, INTERFACE, "NotifyKeyboardKeysym",
            g_variant_new("(o@a{sv}iu)", session.c_str(), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0),
                static_cast<int32_t>(keysym), state),
            nullptr, PORTAL_CALL_FLAGS, static_cast<int>(m_worker->timeout.count()), nullptr, &error);
        if (!reply) {
            std::string message = std::string("NotifyKeyboardKeysym failed: ") + error->message;
            g_error_free(error);
            return fail(message);
        }
        g_variant_unref(reply);
    }
    return {};
}

Result<void> RemoteDesktopKeys::type(std::vector<uint32_t> const&)
{
    return fail("The desktop portal types only what the desktop's keymap has, which no program may read");
}

}
