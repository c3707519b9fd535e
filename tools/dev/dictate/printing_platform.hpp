#pragma once

#include "headless/recording_automation.hpp"
#include "headless/recording_pasteboard.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <ostream>

namespace tessaryn::dev {

// One JSON document per line; shared by everything that prints during a run.
class JsonLinePrinter {
public:
    explicit JsonLinePrinter(std::ostream& out)
        : m_out(out)
    {
    }
    void print(nlohmann::json const& line);

private:
    std::mutex m_mutex;
    std::ostream& m_out;
};

// A recording automation that prints {"activate":"<name>"} for an activation and
// succeeds; the paste keystroke succeeds without output (the pasteboard already printed
// the text).
[[nodiscard]] std::shared_ptr<headless::RecordingAutomation> printing_automation(
    std::shared_ptr<JsonLinePrinter> printer);

// A recording pasteboard that prints {"paste":"<text>"} for every text written.
[[nodiscard]] std::shared_ptr<headless::RecordingPasteboard> printing_pasteboard(
    std::shared_ptr<JsonLinePrinter> printer);

}
