#include "headless/recording_global_shortcuts.hpp"

#include <algorithm>

namespace tessaryn::headless {

Result<void> RecordingGlobalShortcuts::register_shortcut(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    if (!m_next_failure.empty())
        return fail(std::exchange(m_next_failure, {}));
    for (auto const& [refused, message] : m_refused) {
        if (refused == shortcut)
            return fail(message);
    }
    if (std::ranges::find(m_registered, shortcut) != m_registered.end())
        return fail("HotKey already registered");
    m_registered.push_back(shortcut);
    return {};
}

Result<void> RecordingGlobalShortcuts::unregister(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    auto found = std::ranges::find(m_registered, shortcut);
    if (found == m_registered.end())
        return fail("HotKey not registered");
    m_registered.erase(found);
    return {};
}

Result<void> RecordingGlobalShortcuts::unregister_all()
{
    std::lock_guard lock(m_mutex);
    m_registered.clear();
    return {};
}

bool RecordingGlobalShortcuts::is_registered(shell::Shortcut const& shortcut) const
{
    std::lock_guard lock(m_mutex);
    return std::ranges::find(m_registered, shortcut) != m_registered.end();
}

std::vector<shell::Shortcut> RecordingGlobalShortcuts::registered() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

platform::KeyReach RecordingGlobalShortcuts::reach(shell::Shortcut const& shortcut) const
{
    std::lock_guard lock(m_mutex);
    return std::ranges::find(m_registered, shortcut) != m_registered.end() ? m_reach : platform::KeyReach::Nowhere;
}

void RecordingGlobalShortcuts::on_reach_changed(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_reach_listener = std::move(listener);
}

void RecordingGlobalShortcuts::set_reach(platform::KeyReach reach)
{
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        m_reach = reach;
        listener = m_reach_listener;
    }
    if (listener)
        listener();
}

void RecordingGlobalShortcuts::fail_next_registration(std::string message)
{
    std::lock_guard lock(m_mutex);
    m_next_failure = std::move(message);
}

void RecordingGlobalShortcuts::refuse(shell::Shortcut const& shortcut, std::string message)
{
    std::lock_guard lock(m_mutex);
    m_refused.emplace_back(shortcut, std::move(message));
}
}
