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

std::optional<std::string> activated_application(std::string_view source)
{
    constexpr std::string_view prefix = "tell application \"";
    constexpr std::string_view suffix = "\" to activate";
    if (!source.starts_with(prefix) || !source.ends_with(suffix) || source.size() < prefix.size() + suffix.size())
        return std::nullopt;
    auto escaped = source.substr(prefix.size(), source.size() - prefix.size() - suffix.size());
    std::string name;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 1 < escaped.size())
            ++i;
        name.push_back(escaped[i]);
    }
    return name;
}

std::shared_ptr<headless::RecordingScriptHost> printing_script_host(std::shared_ptr<JsonLinePrinter> printer)
{
    auto scripts = std::make_shared<headless::RecordingScriptHost>();
    scripts->on_run_process(
        [printer = std::move(printer)](std::string_view source) -> Result<platform::ScriptProcessExit> {
            auto name = activated_application(source);
            if (!name)
                return headless::RecordingScriptHost::exit_with(1, "", "unknown sentence\n");
            printer->print({ { "activate", *name } });
            return headless::RecordingScriptHost::exit_with(0, "", "");
        });
    return scripts;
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
