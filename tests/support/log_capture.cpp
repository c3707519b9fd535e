#include "support/log_capture.hpp"

#include <algorithm>

namespace tessaryn::test_support {

LogCapture::LogCapture()
{
    log::init("trace", log::Style::Never);
    log::set_sink([this](log::Level level, std::string_view target, std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({ level, std::string(target), std::string(message) });
    });
}

LogCapture::~LogCapture()
{
    log::set_sink({});
    log::init("", log::Style::Never);
}

std::vector<LogLine> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogCapture::messages() const
{
    std::vector<std::string> out;
    for (auto const& line : lines())
        out.push_back(line.message);
    return out;
}

bool LogCapture::contains(std::string_view message) const
{
    auto all = messages();
    return std::ranges::find(all, message) != all.end();
}

bool LogCapture::mentions(std::string_view text) const
{
    return std::ranges::any_of(
        messages(), [&](std::string const& message) { return message.find(text) != std::string::npos; });
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}
