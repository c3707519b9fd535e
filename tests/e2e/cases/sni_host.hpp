#pragma once

// A StatusNotifierWatcher of our own on the test's session bus, acting as the host too: it
// owns org.kde.StatusNotifierWatcher, records the items that register, and reads and calls
// them the way a panel does (properties, Activate, the dbusmenu layout and its events).
// Its bus connection runs on a thread of its own.

#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::e2e {

struct SniItem {
    std::string bus_name;
    std::string path;
};

// One entry of a dbusmenu layout: its id, its properties as JSON, its children.
struct MenuNode {
    int id { 0 };
    nlohmann::json properties;
    std::vector<MenuNode> children;
};

class SniHost {
public:
    enum class Registrations {
        Accept,
        // Every RegisterStatusNotifierItem gets an error, as from a broken watcher.
        Refuse,
    };

    explicit SniHost(Registrations registrations = Registrations::Accept);
    ~SniHost();
    SniHost(SniHost const&) = delete;
    SniHost& operator=(SniHost const&) = delete;

    [[nodiscard]] bool owns_watcher_name() const { return m_owned; }
    // Leaves the bus name (as a watcher that quits) and takes it again.
    void release_watcher_name();
    bool own_watcher_name();

    // The item of the next RegisterStatusNotifierItem from the `from`-th on.
    std::optional<SniItem> wait_for_item(std::chrono::milliseconds timeout, size_t from = 0);
    [[nodiscard]] size_t registration_count();
    [[nodiscard]] size_t signal_count(std::string const& member);

    // A property of the item, as GLib prints the value (null when it cannot be read).
    [[nodiscard]] GVariant* property(SniItem const& item, char const* name);
    [[nodiscard]] std::optional<std::string> string_property(SniItem const& item, char const* name);
    // The text of the ToolTip property's title.
    [[nodiscard]] std::optional<std::string> tooltip_title(SniItem const& item);
    bool call_item(SniItem const& item, char const* method, GVariant* parameters);

    [[nodiscard]] std::optional<MenuNode> menu_layout(SniItem const& item);
    // Sends the menu's Event; the error's text when the menu refuses it.
    std::optional<std::string> menu_event(SniItem const& item, int id, char const* event_id);

private:
    void run();
    static void on_method_call(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get_property(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* property, GError** error, gpointer self);
    static void on_signal(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* member, GVariant* parameters, gpointer self);
    [[nodiscard]] std::string menu_path(SniItem const& item);

    Registrations m_registrations;
    GMainContext* m_context { nullptr };
    GMainLoop* m_loop { nullptr };
    GDBusConnection* m_bus { nullptr };
    bool m_owned { false };
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started { false };
    std::vector<SniItem> m_items;
    std::map<std::string, size_t> m_signals;
};

}
