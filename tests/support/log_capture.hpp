#pragma once

#include "base/log/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::test_support {

struct LogLine {
    log::Level level;
    std::string target;
    std::string message;

    bool operator==(LogLine const&) const = default;
};

// Captures every log line (all levels, all targets) while it lives, then restores the
// default filter and standard error.
//
//     LogCapture logs;
//     run_something();
//     EXPECT_TRUE(logs.contains("Transcription: "));
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    [[nodiscard]] std::vector<LogLine> lines() const;
    // Only the messages, in order.
    [[nodiscard]] std::vector<std::string> messages() const;
    [[nodiscard]] bool contains(std::string_view message) const;
    // Whether any line, whatever its message, contains the text.
    [[nodiscard]] bool mentions(std::string_view text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

}
