#include "printing_platform.hpp"

#include "base/unicode/utf8.hpp"

namespace tessaryn::dev {

void JsonLinePrinter::print(nlohmann::json const& line)
{
    // Replacement characters instead of an exception for text that is not UTF-8.
    auto text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(m_mutex);
    m_out << text << '\n';
    m_out.flush();
}

std::shared_ptr<headless::RecordingAutomation> printing_automation(std::shared_ptr<JsonLinePrinter> printer)
{
    auto automation = std::make_shared<headless::RecordingAutomation>();
    automation->on_activate([printer = std::move(printer)](platform::DesktopWindow const& window) -> Result<void> {
        printer->print({ { "activate", window.app } });
        return {};
    });
    return automation;
}

std::shared_ptr<headless::RecordingPasteboard> printing_pasteboard(std::shared_ptr<JsonLinePrinter> printer)
{
    auto pasteboard = std::make_shared<headless::RecordingPasteboard>();
    pasteboard->set_observer([printer = std::move(printer)](std::string_view text) {
        printer->print({ { "paste", replace_ill_formed_utf8(text) } });
    });
    return pasteboard;
}

}
