#pragma once

#include "base/log/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// Captures every log line at info level and above while it lives.
//
//     CapturedLog log;
//     do_something();
//     EXPECT_TRUE(log.contains("tessaryn_lib::hotkey", "▶ Recording STARTED"));
class CapturedLog {
public:
    struct Line {
        log::Level level;
        std::string target;
        std::string message;
    };

    CapturedLog()
    {
        log::init("info", log::Style::Never);
        log::set_sink([this](log::Level level, std::string_view target, std::string_view message) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({ level, std::string(target), std::string(message) });
        });
    }
    ~CapturedLog()
    {
        log::set_sink({});
        log::init("", log::Style::Never);
    }

    [[nodiscard]] std::vector<Line> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    [[nodiscard]] bool contains(std::string_view target, std::string_view message) const
    {
        for (auto const& line : lines()) {
            if (line.target == target && line.message == message)
                return true;
        }
        return false;
    }

    // Messages of one target, in order.
    [[nodiscard]] std::vector<std::string> messages(std::string_view target) const
    {
        std::vector<std::string> out;
        for (auto const& line : lines()) {
            if (line.target == target)
                out.push_back(line.message);
        }
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}
