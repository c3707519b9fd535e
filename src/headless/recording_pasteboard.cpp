#include "headless/recording_pasteboard.hpp"

namespace tessaryn::headless {

bool RecordingPasteboard::open()
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("open");
    return !m_fail_open;
}

void RecordingPasteboard::clear_contents()
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("clear");
    m_contents.reset();
}

Result<void> RecordingPasteboard::write_string(std::string_view text)
{
    Observer observer;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("write: " + std::string(text));
        if (m_fail_write)
            return fail("The test refuses the write");
        m_contents = std::string(text);
        m_writes.emplace_back(text);
        observer = m_observer;
    }
    if (observer)
        observer(text);
    return {};
}

bool RecordingPasteboard::write_primary(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("primary: " + std::string(text));
    if (m_fail_primary)
        return false;
    m_primary = std::string(text);
    return true;
}

void RecordingPasteboard::fail_open(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_fail_open = fail;
}

void RecordingPasteboard::fail_write(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_fail_write = fail;
}

void RecordingPasteboard::fail_primary(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_fail_primary = fail;
}

void RecordingPasteboard::set_observer(Observer observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::optional<std::string> RecordingPasteboard::contents() const
{
    std::lock_guard lock(m_mutex);
    return m_contents;
}

std::optional<std::string> RecordingPasteboard::primary() const
{
    std::lock_guard lock(m_mutex);
    return m_primary;
}

std::vector<std::string> RecordingPasteboard::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::vector<std::string> RecordingPasteboard::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}
