#pragma once

// Listeners inside the core, by event name. Handlers run on the emitting thread, outside
// the bus's lock, so a handler may listen or emit itself.

#include "shell/app_handle.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::shell {

class EventBus {
public:
    ListenerId listen(std::string event, EventHandler handler);
    void unlisten(ListenerId id);
    void dispatch(std::string_view event, std::string const& payload_json, std::string const& kind = {});

private:
    struct Listener {
        std::string event;
        std::shared_ptr<EventHandler> handler;
    };
    std::mutex m_mutex;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_next_id { 1 };
};

// JSON text that never throws: invalid UTF-8 in strings becomes U+FFFD.
[[nodiscard]] std::string to_json_text(nlohmann::json const& value);
[[nodiscard]] std::string to_json_text(nlohmann::ordered_json const& value);

}
