#include "dictating_program.hpp"

#include "core/settings/config.hpp"
#include "text_helpers.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tessaryn::e2e::desktop {

namespace {

    constexpr char const* OUTCOMES[] = { "✅ Paste complete", "Auto-paste failed", "Clipboard write failed" };

    bool is_outcome(std::string const& line)
    {
        for (auto const* outcome : OUTCOMES) {
            if (contains(line, outcome))
                return true;
        }
        return false;
    }

}

std::string bracketed_paste(std::string const& text)
{
    return "\x1b[200~" + text + "\x1b[201~";
}

std::vector<std::string> click_near_right_edge(nlohmann::json const& window)
{
    return { "click", std::to_string(window["x"].get<int>() + window["width"].get<int>() - 20),
        std::to_string(window["y"].get<int>() + window["height"].get<int>() / 2) };
}

DictatingProgram::DictatingProgram(std::string transcript, std::filesystem::path home)
    : m_home(std::move(home))
{
    std::filesystem::create_directories(m_home / "config" / "tessaryn");
    Config config;
    config.default_mode = "raw";
    config.has_completed_onboarding = true;
    std::ofstream(m_home / "config" / "tessaryn" / "config.json") << config.serialize();
    m_speech.reply(200, nlohmann::json { { "text", std::move(transcript) } }.dump());
}

bool DictatingProgram::start(std::chrono::seconds timeout)
{
    m_process = std::make_unique<AppProcess>(TESSARYN_APP_BINARY,
        std::vector<std::string> { "HOME=" + m_home.string(), "XDG_CONFIG_HOME=" + (m_home / "config").string(),
            "XDG_DATA_HOME=" + (m_home / "data").string(), "OPENAI_API_KEY=sk-e2e",
            "TESSARYN_OPENAI_BASE_URL=" + m_speech.origin(), "TESSARYN_LOG=info", "TESSARYN_LOG_STYLE=never" });
    return m_process->wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }, timeout)
        .has_value();
}

bool DictatingProgram::toggle()
{
    return std::system((std::string("'") + TESSARYN_APP_BINARY + "' --toggle").c_str()) == 0;
}

bool DictatingProgram::dictate(std::function<void()> const& while_recording, std::function<void()> const& stop)
{
    m_dictation_from = m_process->error_count();
    if (!toggle())
        return false;
    auto started = m_process->wait_for_error([](auto const& line) { return contains(line, "▶ Recording STARTED"); },
        std::chrono::seconds(20), m_dictation_from);
    if (!started)
        return false;
    // Some sound in the recording: the null source gives silence, which is samples all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (while_recording)
        while_recording();
    if (stop)
        stop();
    else if (!toggle())
        return false;
    return m_process->wait_for_error(is_outcome, std::chrono::seconds(30), m_dictation_from).has_value();
}

size_t DictatingProgram::recordings_started()
{
    auto lines = m_process ? m_process->error_lines() : std::vector<std::string> {};
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [](auto const& line) { return contains(line, "▶ Recording STARTED"); }));
}

bool DictatingProgram::wait_for_log(std::string const& part, std::chrono::seconds timeout)
{
    return m_process->wait_for_error([&](auto const& line) { return contains(line, part); }, timeout).has_value();
}

bool DictatingProgram::logged(std::string const& part)
{
    for (auto const& line : lines_of_last_dictation()) {
        if (contains(line, part))
            return true;
    }
    return false;
}

std::vector<std::string> DictatingProgram::lines_of_last_dictation()
{
    return m_process ? m_process->error_lines(m_dictation_from) : std::vector<std::string> {};
}

std::string DictatingProgram::log()
{
    std::string all;
    for (auto const& line : m_process ? m_process->error_lines() : std::vector<std::string> {})
        all += line + "\n";
    return all;
}

}
