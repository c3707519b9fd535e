#include "e2e_helpers.hpp"

#include <fmt/format.h>

#include <regex>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace tessaryn::e2e {

using namespace std::chrono_literals;
using nlohmann::json;

std::filesystem::path runs_folder()
{
    return std::filesystem::temp_directory_path() / fmt::format("tessaryn-e2e-{}", getpid());
}

std::vector<std::string> environment(char const* log_filter)
{
    static int run = 0;
    auto folder = runs_folder() / std::to_string(run++);
    std::filesystem::create_directories(folder / "config");
    std::vector<std::string> variables { "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(), "TESSARYN_LOG_STYLE=never" };
    variables.push_back(std::string("TESSARYN_LOG=") + log_filter);
    return variables;
}

std::optional<XWindow> find_window(std::string const& title)
{
    auto tree = command_output("xwininfo -root -tree");
    std::regex line("\\s*(0x[0-9a-f]+) \"" + title + "\": \\(\"tessaryn\" \"Tessaryn\"\\)\\s+(\\d+)x(\\d+)");
    std::smatch match;
    std::istringstream lines(tree);
    for (std::string text; std::getline(lines, text);) {
        if (std::regex_search(text, match, line) && match[2] != "10")
            return XWindow { match[1], std::stoi(match[2]), std::stoi(match[3]) };
    }
    return std::nullopt;
}

std::optional<XWindow> wait_for_window(std::string const& title, std::function<bool(XWindow const&)> const& test)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (auto window = find_window(title); window && (!test || test(*window)))
            return window;
        std::this_thread::sleep_for(100ms);
    }
    return find_window(title);
}

bool is_mapped(XWindow const& window)
{
    return contains(command_output("xwininfo -id " + window.id), "Map State: IsViewable");
}

bool wait_until(std::function<bool()> const& test)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (test())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::string properties(XWindow const& window)
{
    return command_output("xprop -id " + window.id);
}

std::optional<json> wait_for_report(
    AppProcess& app, std::function<bool(json const&)> const& test, size_t from, std::chrono::milliseconds timeout)
{
    std::optional<json> found;
    app.wait_for_output(
        [&](std::string const& line) {
            if (!line.starts_with("EVENT e2e-report "))
                return false;
            auto payload = json::parse(line.substr(17), nullptr, false);
            if (payload.is_discarded() || !test(payload))
                return false;
            found = payload;
            return true;
        },
        timeout, from);
    return found;
}

std::filesystem::path settings_folder(std::vector<std::string> const& environment)
{
    for (auto const& variable : environment) {
        if (variable.starts_with("XDG_CONFIG_HOME="))
            return std::filesystem::path(variable.substr(16)) / "tessaryn";
    }
    return {};
}

unsigned long active_window()
{
    auto text = command_output("xprop -root _NET_ACTIVE_WINDOW");
    auto hex = text.find("0x");
    return hex == std::string::npos ? 0 : std::stoul(text.substr(hex), nullptr, 16);
}

}
