#include "platform/linux/wayland/portal_request.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace tessaryn::platform::wayland {

namespace {

    // One wait: the name watch and the time limit, whichever ends it first.
    struct PortalWait {
        std::function<void(std::optional<std::string>)> ready;
        guint watch { 0 };
        GSource* timer { nullptr };

        void finish(std::optional<std::string> missing)
        {
            auto done = std::move(ready);
            if (timer) {
                g_source_destroy(timer);
                g_source_unref(timer);
                timer = nullptr;
            }
            // Unwatching frees this wait later, on the main context: `done` is a local.
            if (watch)
                g_bus_unwatch_name(std::exchange(watch, 0));
            if (done)
                done(std::move(missing));
        }
    };

}

std::string next_portal_token(std::string_view tag)
{
    static std::atomic<unsigned> counter { 0 };
    return "tessaryn" + std::to_string(::getpid()) + "_" + std::string(tag) + std::to_string(++counter);
}

std::string portal_request_path(GDBusConnection* bus, std::string const& token)
{
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':')
        sender.erase(0, 1);
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

// The watch asks the bus to start the portal; when it cannot (no service file, or the
// start failed) the name may still appear, until the time limit.
void when_portal_ready(
    GDBusConnection* bus, std::chrono::milliseconds limit, std::function<void(std::optional<std::string>)> ready)
{
    auto* wait = new PortalWait { std::move(ready) };
    wait->timer = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        wait->timer,
        [](gpointer data) {
            auto* wait = static_cast<PortalWait*>(data);
            g_source_unref(wait->timer);
            wait->timer = nullptr;
            wait->finish("the desktop portal did not start");
            return G_SOURCE_REMOVE;
        },
        wait, nullptr);
    g_source_attach(wait->timer, g_main_context_get_thread_default());
    // The wait is freed when the watch ends, after its last callback.
    wait->watch = g_bus_watch_name_on_connection(
        bus, PORTAL, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
        [](GDBusConnection*, char const*, char const*, gpointer data) {
            static_cast<PortalWait*>(data)->finish(std::nullopt);
        },
        nullptr, wait, [](gpointer data) { delete static_cast<PortalWait*>(data); });
}

}
