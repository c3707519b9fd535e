#pragma once

// What the end-to-end cases share: a fresh settings folder per run, the program's X11
// windows as xwininfo lists them, and waiting for a condition or a page's report.

#include "app_process.hpp"
#include "text_helpers.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::e2e {

// This test process's folder for the runs' settings.
std::filesystem::path runs_folder();

// Each run gets its own settings folders, so the defaults apply.
std::vector<std::string> environment(char const* log_filter);
// The settings folder ($XDG_CONFIG_HOME/tessaryn) of a run's environment.
std::filesystem::path settings_folder(std::vector<std::string> const& environment);

struct XWindow {
    std::string id;
    int width { 0 };
    int height { 0 };
};

// The client window (not GTK's 10 × 10 leader) with this exact title and our class.
std::optional<XWindow> find_window(std::string const& title);
std::optional<XWindow> wait_for_window(std::string const& title, std::function<bool(XWindow const&)> const& test = {});
bool is_mapped(XWindow const& window);
// The window manager's _NET_ACTIVE_WINDOW, 0 when none.
unsigned long active_window();
bool wait_until(std::function<bool()> const& test);
std::string properties(XWindow const& window);

// The payload of the next "e2e-report" from a view that passes the test.
std::optional<nlohmann::json> wait_for_report(AppProcess& app, std::function<bool(nlohmann::json const&)> const& test,
    size_t from = 0, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}
