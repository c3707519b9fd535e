#include "platform/linux/wayland/portal_global_shortcuts.hpp"

#include "base/log/log.hpp"
#include "platform/linux/wayland/kde_shortcut_keys.hpp"
#include "platform/linux/wayland/portal_request.hpp"
#include "platform/linux/x11/x11_global_shortcuts.hpp"

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tessaryn::platform::wayland {

namespace {

    constexpr std::string_view TARGET = log::target::HOTKEY;
    constexpr char const* INTERFACE = "org.freedesktop.portal.GlobalShortcuts";

}

std::optional<std::string> xdg_trigger(shell::Shortcut const& shortcut)
{
    auto keysym = keysym_for_code(shortcut.code);
    char const* name = keysym ? XKeysymToString(*keysym) : nullptr;
    if (!name)
        return std::nullopt;
    std::string trigger;
    if (shortcut.modifiers & shell::SHORTCUT_CONTROL)
        trigger += "CTRL+";
    if (shortcut.modifiers & shell::SHORTCUT_ALT)
        trigger += "ALT+";
    if (shortcut.modifiers & shell::SHORTCUT_SHIFT)
        trigger += "SHIFT+";
    if (shortcut.modifiers & shell::SHORTCUT_SUPER)
        trigger += "LOGO+";
    return trigger + name;
}

std::map<std::string, std::optional<std::string>> answered_shortcuts(GVariant* results)
{
    std::map<std::string, std::optional<std::string>> answered;
    GVariant* list = results ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
    if (!list)
        return answered;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    char const* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
        char const* trigger = nullptr;
        if (g_variant_lookup(properties, "trigger_description", "&s", &trigger))
            answered[id] = std::string(trigger);
        else
            answered[id] = std::nullopt;
        g_variant_unref(properties);
    }
    g_variant_unref(list);
    return answered;
}

// One pending request at a time: its Response subscription and its time-out.
struct PortalGlobalShortcuts::Portal {
    GDBusConnection* bus { nullptr };
    std::string session;
    std::vector<std::pair<std::string, shell::Shortcut>> bound;
    guint activated { 0 };
    guint deactivated { 0 };
    guint changed { 0 };
    guint response { 0 };
    guint timer { 0 };
    std::function<void(uint32_t, GVariant*)> on_response;
    // The portal owns its name (it may have to be started first); a wait for it is on.
    bool ready { false };
    bool waiting { false };

    void cancel_request()
    {
        if (response)
            g_dbus_connection_signal_unsubscribe(bus, response);
        if (timer)
            g_source_remove(timer);
        response = timer = 0;
        on_response = nullptr;
    }

    void close_session()
    {
        if (session.empty())
            return;
        g_dbus_connection_call(bus, PORTAL, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
            nullptr, PORTAL_CALL_FLAGS, -1, nullptr, nullptr, nullptr);
        session.clear();
        bound.clear();
    }

    ~Portal()
    {
        cancel_request();
        close_session();
        if (activated)
            g_dbus_connection_signal_unsubscribe(bus, activated);
        if (deactivated)
            g_dbus_connection_signal_unsubscribe(bus, deactivated);
        if (changed)
            g_dbus_connection_signal_unsubscribe(bus, changed);
        if (bus)
            g_object_unref(bus);
    }
};

namespace {

    struct CallContext {
        std::weak_ptr<bool> alive;
        std::function<void(GVariant*, GError*)> done;
    };

    void on_call_done(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<CallContext> context(static_cast<CallContext*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (context->alive.lock())
            context->done(reply, error);
        if (reply)
            g_variant_unref(reply);
        if (error)
            g_error_free(error);
    }

}

PortalGlobalShortcuts::PortalGlobalShortcuts(
    shell::ShortcutHandler handler, FallbackFactory fallback, std::chrono::milliseconds timeout)
    : m_handler(std::move(handler))
    , m_make_fallback(std::move(fallback))
    , m_timeout(timeout)
{
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    *m_alive = false;
}

bool PortalGlobalShortcuts::fell_back() const
{
    std::lock_guard lock(m_mutex);
    return m_gave_up;
}

// m_gave_up and m_fallback change on the main thread only: its own reads need no lock.
Result<void> PortalGlobalShortcuts::register_shortcut(shell::Shortcut const& shortcut)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_registered.begin(), m_registered.end(), shortcut) != m_registered.end())
            return fail("HotKey already registered: " + shortcut.code);
        if (!m_gave_up && !xdg_trigger(shortcut))
            return fail("Failed to register hotkey: no key symbol for " + shortcut.code);
    }
    if (m_gave_up) {
        if (!m_fallback)
            return fail("Failed to register hotkey: this desktop offers no global shortcuts; bind tessaryn --toggle "
                        "to a key in its keyboard settings");
        TRY(m_fallback->register_shortcut(shortcut));
    }
    {
        std::lock_guard lock(m_mutex);
        m_registered.push_back(shortcut);
    }
    if (!m_gave_up)
        rebind();
    return {};
}

Result<void> PortalGlobalShortcuts::unregister(shell::Shortcut const& shortcut)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_registered.begin(), m_registered.end(), shortcut);
        if (found == m_registered.end())
            return {};
        m_registered.erase(found);
    }
    if (m_gave_up)
        return m_fallback ? m_fallback->unregister(shortcut) : Result<void> {};
    rebind();
    return {};
}

Result<void> PortalGlobalShortcuts::unregister_all()
{
    {
        std::lock_guard lock(m_mutex);
        m_registered.clear();
    }
    if (m_gave_up)
        return m_fallback ? m_fallback->unregister_all() : Result<void> {};
    rebind();
    return {};
}

bool PortalGlobalShortcuts::is_registered(shell::Shortcut const& shortcut) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_registered.begin(), m_registered.end(), shortcut) != m_registered.end();
}

std::vector<shell::Shortcut> PortalGlobalShortcuts::registered() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

platform::KeyReach PortalGlobalShortcuts::reach(shell::Shortcut const& shortcut) const
{
    std::shared_ptr<shell::GlobalShortcuts> fallback;
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_registered.begin(), m_registered.end(), shortcut) == m_registered.end())
            return platform::KeyReach::Nowhere;
        if (!m_gave_up) {
            if (m_binding != Binding::Bound)
                return platform::KeyReach::Asking;
            auto trigger = xdg_trigger(shortcut);
            return trigger && m_without_key.contains(*trigger) ? platform::KeyReach::NoKeyAssigned
                                                               : platform::KeyReach::AllWindows;
        }
        fallback = m_fallback;
    }
    return fallback ? fallback->reach(shortcut) : platform::KeyReach::Nowhere;
}

void PortalGlobalShortcuts::on_reach_changed(std::function<void()> listener)
{
    m_reach_listener = std::move(listener);
}

void PortalGlobalShortcuts::reach_changed()
{
    if (m_reach_listener)
        m_reach_listener();
}

void PortalGlobalShortcuts::set_binding(Binding binding, std::set<std::string> without_key)
{
    std::lock_guard lock(m_mutex);
    m_binding = binding;
    m_without_key = std::move(without_key);
}

void PortalGlobalShortcuts::give_up(std::string const& reason)
{
    if (m_gave_up)
        return;
    m_portal.reset();
    auto fallback = m_make_fallback ? m_make_fallback() : nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_gave_up = true;
        m_fallback = fallback;
        m_binding = Binding::Unbound;
        m_without_key.clear();
    }
    log::warn(TARGET, "🎹 Global shortcuts through the desktop portal: {}; {}", reason,
        fallback ? "the hotkey goes to the next layer" : "bind tessaryn --toggle to a key instead");
    if (fallback) {
        for (auto const& shortcut : registered()) {
            if (auto done = fallback->register_shortcut(shortcut); !done)
                log::error(TARGET, "🎹 Failed to register hotkey {}: {}", shortcut.code, done.error().message());
        }
    }
    reach_changed();
}

void PortalGlobalShortcuts::activated(std::string const& session, std::string const& id, bool pressed)
{
    if (!m_portal || session != m_portal->session)
        return;
    for (auto const& [bound_id, shortcut] : m_portal->bound) {
        if (bound_id == id) {
            m_handler(shortcut, pressed ? shell::ShortcutState::Pressed : shell::ShortcutState::Released);
            return;
        }
    }
}

// The user assigned or removed a key in the desktop's settings.
void PortalGlobalShortcuts::shortcuts_changed(std::string const& session, GVariant* shortcuts)
{
    if (!m_portal || session != m_portal->session || m_portal->bound.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_binding != Binding::Bound)
            return;
    }
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&results, "{sv}", "shortcuts", shortcuts);
    GVariant* answer = g_variant_ref_sink(g_variant_builder_end(&results));
    check_keys(answered_shortcuts(answer));
    g_variant_unref(answer);
}

namespace {

    // The shortcuts as the portal takes them: id and preferred trigger, both the XDG trigger.
    GVariant* shortcut_list(std::vector<shell::Shortcut> const& shortcuts)
    {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
        for (auto const& shortcut : shortcuts) {
            auto trigger = *xdg_trigger(shortcut);
            GVariantBuilder entry;
            g_variant_builder_init(&entry, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&entry, "{sv}", "description", g_variant_new_string("Start or stop a dictation"));
            g_variant_builder_add(&entry, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
            g_variant_builder_add(&list, "(s@a{sv})", trigger.c_str(), g_variant_builder_end(&entry));
        }
        return g_variant_builder_end(&list);
    }

}

// A registration change closes the session and binds the whole set in a new one: a
// session binds once.
void PortalGlobalShortcuts::rebind()
{
    if (!m_portal && !connect_portal())
        return;
    auto& portal = *m_portal;
    portal.cancel_request();
    portal.close_session();
    auto shortcuts = registered();
    ++m_generation;
    m_said_without_key = false;
    set_binding(shortcuts.empty() ? Binding::Unbound : Binding::Asking);
    reach_changed();
    if (shortcuts.empty())
        return;
    if (!portal.ready) {
        if (std::exchange(portal.waiting, true))
            return;
        when_portal_ready(portal.bus, PORTAL_START_LIMIT,
            [this, alive = std::weak_ptr<bool>(m_alive)](std::optional<std::string> missing) {
                if (!alive.lock() || !m_portal)
                    return;
                if (missing) {
                    give_up(*missing);
                    return;
                }
                m_portal->ready = true;
                m_portal->waiting = false;
                rebind();
            });
        return;
    }

    auto create_token = next_portal_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(create_token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(SHORTCUTS_SESSION_TOKEN));
    // KDE holds the shortcuts of a session only when they come with its creation.
    g_variant_builder_add(&options, "{sv}", "shortcuts", shortcut_list(shortcuts));
    send_request("CreateSession", g_variant_new("(a{sv})", &options), create_token,
        [this, shortcuts](uint32_t code, GVariant* results) {
            if (code != 0) {
                give_up("CreateSession was refused (response " + std::to_string(code) + ")");
                return;
            }
            char const* session = nullptr;
            if (!g_variant_lookup(results, "session_handle", "&o", &session)
                && !g_variant_lookup(results, "session_handle", "&s", &session)) {
                give_up("CreateSession gave no session");
                return;
            }
            bind_shortcuts(session, shortcuts);
        });
}

bool PortalGlobalShortcuts::connect_portal()
{
    m_portal = std::make_unique<Portal>();
    GError* error = nullptr;
    m_portal->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!m_portal->bus) {
        std::string reason = std::string("no session bus (") + error->message + ")";
        g_error_free(error);
        give_up(reason);
        return false;
    }
    enum class Signal {
        Activated,
        Deactivated,
        ShortcutsChanged,
    };
    auto subscribe = [this](char const* name, Signal signal) {
        struct Subscription {
            PortalGlobalShortcuts* self;
            std::weak_ptr<bool> alive;
            Signal signal;
        };
        return g_dbus_connection_signal_subscribe(
            m_portal->bus, PORTAL, INTERFACE, name, PORTAL_PATH, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters,
                gpointer data) {
                auto* subscription = static_cast<Subscription*>(data);
                if (!subscription->alive.lock())
                    return;
                if (subscription->signal == Signal::ShortcutsChanged) {
                    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa(sa{sv}))")))
                        return;
                    char const* session = nullptr;
                    GVariant* shortcuts = nullptr;
                    g_variant_get(parameters, "(&o@a(sa{sv}))", &session, &shortcuts);
                    subscription->self->shortcuts_changed(session, shortcuts);
                    g_variant_unref(shortcuts);
                    return;
                }
                if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
                    return;
                char const* session = nullptr;
                char const* id = nullptr;
                g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
                subscription->self->activated(session, id, subscription->signal == Signal::Activated);
            },
            new Subscription { this, m_alive, signal }, [](gpointer data) { delete static_cast<Subscription*>(data); });
    };
    m_portal->activated = subscribe("Activated", Signal::Activated);
    m_portal->deactivated = subscribe("Deactivated", Signal::Deactivated);
    m_portal->changed = subscribe("ShortcutsChanged", Signal::ShortcutsChanged);
    return true;
}

void PortalGlobalShortcuts::send_request(char const* method, GVariant* parameters, std::string const& token,
    std::function<void(uint32_t, GVariant*)> on_response)
{
    auto& portal = *m_portal;
    portal.on_response = std::move(on_response);
    portal.response = g_dbus_connection_signal_subscribe(
        portal.bus, PORTAL, "org.freedesktop.portal.Request", "Response",
        portal_request_path(portal.bus, token).c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters, gpointer data) {
            auto* self = static_cast<PortalGlobalShortcuts*>(data);
            if (!self->m_portal || !self->m_portal->on_response
                || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
                return;
            uint32_t code = 0;
            GVariant* results = nullptr;
            g_variant_get(parameters, "(u@a{sv})", &code, &results);
            auto handler = std::move(self->m_portal->on_response);
            self->m_portal->cancel_request();
            handler(code, results);
            g_variant_unref(results);
        },
        this, nullptr);
    struct Timer {
        PortalGlobalShortcuts* self;
        std::weak_ptr<bool> alive;
        std::string method;
    };
    portal.timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(m_timeout.count()),
        [](gpointer data) {
            auto* timer = static_cast<Timer*>(data);
            if (timer->alive.lock()) {
                timer->self->m_portal->timer = 0;
                timer->self->give_up(
                    timer->method + " got no answer within " + std::to_string(timer->self->m_timeout.count()) + " ms");
            }
            return G_SOURCE_REMOVE;
        },
        new Timer { this, m_alive, method }, [](gpointer data) { delete static_cast<Timer*>(data); });
    g_dbus_connection_call(portal.bus, PORTAL, PORTAL_PATH, INTERFACE, method, parameters, G_VARIANT_TYPE("(o)"),
        PORTAL_CALL_FLAGS, static_cast<int>(m_timeout.count()), nullptr, on_call_done,
        new CallContext { m_alive, [this, method = std::string(method)](GVariant*, GError* error) {
                             if (error)
                                 give_up(method + " failed: " + error->message);
                         } });
}

void PortalGlobalShortcuts::bind_shortcuts(char const* session, std::vector<shell::Shortcut> const& shortcuts)
{
    m_portal->session = session;
    for (auto const& shortcut : shortcuts)
        m_portal->bound.emplace_back(*xdg_trigger(shortcut), shortcut);
    auto bind_token = next_portal_token();
    GVariantBuilder bind_options;
    g_variant_builder_init(&bind_options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&bind_options, "{sv}", "handle_token", g_variant_new_string(bind_token.c_str()));
    send_request("BindShortcuts",
        g_variant_new("(o@a(sa{sv})sa{sv})", session, shortcut_list(shortcuts), "", &bind_options), bind_token,
        [this](uint32_t code, GVariant* results) {
            if (code != 0) {
                give_up("BindShortcuts was refused (response " + std::to_string(code) + ")");
                return;
            }
            // A portal that answers success but lists fewer shortcuts bound them not (KDE
            // Plasma 5.27 for shortcuts its session was not created with).
            auto answered = answered_shortcuts(results);
            std::vector<std::string> missing;
            for (auto const& [id, shortcut] : m_portal->bound) {
                if (!answered.contains(id))
                    missing.push_back(id);
            }
            if (!missing.empty()) {
                give_up(fmt::format("BindShortcuts answered without {}", fmt::join(missing, ", ")));
                return;
            }
            check_keys(std::move(answered));
        });
}

void PortalGlobalShortcuts::check_keys(std::map<std::string, std::optional<std::string>> answered)
{
    std::vector<std::string> ids;
    for (auto const& [id, shortcut] : m_portal->bound)
        ids.push_back(id);
    ask_kde_shortcut_keys(m_portal->bus, SHORTCUTS_SESSION_TOKEN, ids, static_cast<int>(m_timeout.count()),
        [this, alive = std::weak_ptr<bool>(m_alive), generation = m_generation, answered = std::move(answered)](
            std::optional<std::set<std::string>> without_key) {
            // An answer about a binding since replaced says nothing about the new one.
            if (!alive.lock() || !m_portal || generation != m_generation)
                return;
            if (!without_key) {
                // No KDE service to ask: the portal's word stands, and a trigger it names as
                // empty is a key not assigned.
                without_key.emplace();
                for (auto const& [id, trigger] : answered) {
                    if (trigger && trigger->empty())
                        without_key->insert(id);
                }
            }
            settle_keys(std::move(*without_key));
        });
}

void PortalGlobalShortcuts::settle_keys(std::set<std::string> without_key)
{
    bool had_all_keys = false;
    {
        std::lock_guard lock(m_mutex);
        had_all_keys = m_binding == Binding::Bound && m_without_key.empty();
    }
    if (without_key.empty() && !had_all_keys)
        log::info(TARGET, "🎹 Global shortcuts bound through the desktop portal");
    if (!without_key.empty() && !m_said_without_key) {
        m_said_without_key = true;
        log::warn(TARGET,
            "🎹 The desktop holds the shortcut {} without a key: assign the key in System Settings → Shortcuts → "
            "Tessaryn, or bind tessaryn --toggle to a key in the desktop's keyboard settings",
            fmt::join(without_key, ", "));
    }
    set_binding(Binding::Bound, std::move(without_key));
    reach_changed();
}

}
