#pragma once

#include "platform/pasteboard.hpp"
#include "platform/script_host.hpp"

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

// Prints {"activate":"<name>"} for an activation sentence and succeeds; the paste
// keystroke succeeds without output (the pasteboard already printed the text).
class PrintingScriptHost final : public platform::ScriptHost {
public:
    explicit PrintingScriptHost(std::shared_ptr<JsonLinePrinter> printer)
        : m_printer(std::move(printer))
    {
    }
    Result<platform::ScriptProcessExit> run_process(std::string_view source) override;
    std::unique_ptr<platform::InProcessScript> compile(std::string_view source) override;

private:
    std::shared_ptr<JsonLinePrinter> m_printer;
};

// Prints {"paste":"<text>"} for every text written.
class PrintingPasteboard final : public platform::Pasteboard {
public:
    explicit PrintingPasteboard(std::shared_ptr<JsonLinePrinter> printer)
        : m_printer(std::move(printer))
    {
    }
    bool open() override { return true; }
    void clear_contents() override { }
    bool write_string(std::string_view text) override;

private:
    std::shared_ptr<JsonLinePrinter> m_printer;
};

// The application name inside "tell application \"…\" to activate", unescaped.
[[nodiscard]] std::optional<std::string> activated_application(std::string_view source);

}
