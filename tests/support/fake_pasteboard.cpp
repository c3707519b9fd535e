#include "support/fake_pasteboard.hpp"

namespace tessaryn::test_support {

bool FakePasteboard::open()
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("open");
    return !m_fail_open;
}

void FakePasteboard::clear_contents()
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("clear");
    m_contents.reset();
}

bool FakePasteboard::write_string(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back("write: " + std::string(text));
    if (m_fail_write)
        return false;
    m_contents = std::string(text);
    m_writes.emplace_back(text);
    return true;
}

void FakePasteboard::fail_open(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_fail_open = fail;
}

void FakePasteboard::fail_write(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_fail_write = fail;
}

std::optional<std::string> FakePasteboard::contents() const
{
    std::lock_guard lock(m_mutex);
    return m_contents;
}

std::vector<std::string> FakePasteboard::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::vector<std::string> FakePasteboard::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}
