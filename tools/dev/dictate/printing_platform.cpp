#include "printing_platform.hpp"

#include "core/dictionary/unicode_text.hpp"

namespace tessaryn::dev {

namespace {

    class SucceedingScript final : public platform::InProcessScript {
    public:
        platform::InProcessScriptOutcome execute() override { return { .success = true }; }
    };

}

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

Result<platform::ScriptProcessExit> PrintingScriptHost::run_process(std::string_view source)
{
    auto name = activated_application(source);
    if (!name)
        return platform::ScriptProcessExit { .success = false, .status = 1, .standard_error = "unknown sentence\n" };
    m_printer->print({ { "activate", *name } });
    return platform::ScriptProcessExit { .success = true };
}

std::unique_ptr<platform::InProcessScript> PrintingScriptHost::compile(std::string_view)
{
    return std::make_unique<SucceedingScript>();
}

bool PrintingPasteboard::write_string(std::string_view text)
{
    m_printer->print({ { "paste", unicode::sanitize_utf8(text) } });
    return true;
}

}
