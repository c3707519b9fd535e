#pragma once

#include "core/log/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// Captures every log line at every level, as "<target> <message>", while alive.
class LogCapture {
public:
    LogCapture()
    {
        log::init("trace", log::Style::Never);
        log::set_sink([this](log::Level, std::string_view target, std::string_view message) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::string(target) + " " + std::string(message));
        });
    }
    ~LogCapture()
    {
        log::set_sink({});
        log::init("", log::Style::Never);
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    [[nodiscard]] std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}
