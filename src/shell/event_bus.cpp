#include "shell/event_bus.hpp"

namespace tessaryn::shell {

ListenerId EventBus::listen(std::string event, EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    auto id = m_next_id++;
    m_listeners.emplace(id, Listener { std::move(event), std::make_shared<EventHandler>(std::move(handler)) });
    return id;
}

void EventBus::unlisten(ListenerId id)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

void EventBus::dispatch(std::string_view event, std::string const& payload_json, std::string const& kind)
{
    std::vector<std::shared_ptr<EventHandler>> handlers;
    {
        std::lock_guard lock(m_mutex);
        for (auto const& [id, listener] : m_listeners) {
            if (listener.event == event)
                handlers.push_back(listener.handler);
        }
    }
    for (auto const& handler : handlers)
        (*handler)(payload_json, kind);
}

std::string to_json_text(nlohmann::json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_json_text(nlohmann::ordered_json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
