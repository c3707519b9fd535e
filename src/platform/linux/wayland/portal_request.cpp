#include "platform/linux/wayland/portal_request.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace tessaryn::platform::wayland {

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

}
