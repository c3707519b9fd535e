#pragma once

// The drivers of tests against real desktops (README.md beside drivers/), from C++: each
// runs one driver program and hands back what it printed. Paths come from the build.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::e2e::desktop {

struct DriverResult {
    int status { -1 };
    std::string output;
};

// Runs PROGRAM with ARGS (no shell) and waits for it; standard error goes to the test's.
DriverResult run_program(std::string const& program, std::vector<std::string> const& args);
// The same for a driver of drivers/ by its file name ("gnome_input.py").
DriverResult run_driver(std::string const& name, std::vector<std::string> const& args);

// GNOME Shell (scripts/test-env -c dbus,gnome): input through mutter's remote desktop
// ("Control_L", "down", "v", "tap", ..., "type", TEXT, "click", X, Y), the window list,
// a screenshot, the portal's dialog.
bool gnome_input(std::vector<std::string> const& actions);
std::optional<nlohmann::json> gnome_windows();
// The window of that WM_CLASS or app id once it has the keyboard focus.
std::optional<nlohmann::json> gnome_wait_focus(std::string const& wm_class, std::chrono::seconds timeout);
// Every change of the focused window since the shell started, oldest first: a window that
// had the focus for a moment is there.
std::optional<nlohmann::json> gnome_focus_history();
bool gnome_screenshot(std::filesystem::path const& png);
enum class DialogAnswer { Accept, Cancel };
bool gnome_answer_portal_dialog(DialogAnswer answer, std::chrono::seconds timeout);

// KWin (scripts/test-env -c dbus,kwin): fake input (the same actions, plus "code", N,
// "down"), the window list, what kglobalaccel holds.
bool kwin_fake_input(std::vector<std::string> const& actions);
std::optional<nlohmann::json> kwin_windows();
std::optional<nlohmann::json> kwin_wait_focus(std::string const& window_class, std::chrono::seconds timeout);
std::optional<nlohmann::json> kglobalaccel_components();

// X11: keys through XTest ("Control_L", "down", "#108", "tap", ...: see xtest_key.cpp).
bool xtest_keys(std::vector<std::string> const& actions);

// A background program of the test, stopped by its PID (TERM, then KILL) when it goes.
class Background {
public:
    Background(std::string const& program, std::vector<std::string> const& args);
    ~Background();
    Background(Background const&) = delete;
    Background& operator=(Background const&) = delete;

    [[nodiscard]] int pid() const { return m_pid; }
    [[nodiscard]] bool running();
    // Waits until a line of its standard output starts with PREFIX; that line.
    std::optional<std::string> wait_for_line(std::string const& prefix, std::chrono::seconds timeout);
    void stop();

private:
    int m_pid { -1 };
    int m_output { -1 };
    std::string m_read;
};

// A terminal (xterm, xfce4-terminal, foot) whose command records every byte it delivers.
class RecordingTerminal {
public:
    RecordingTerminal(std::string const& kind, std::filesystem::path file, std::string const& title = "Recorder");

    // Once the recorder runs in raw mode in it (false when it did not within the time).
    bool wait_until_ready(std::chrono::seconds timeout = std::chrono::seconds(20));
    [[nodiscard]] std::string bytes() const;
    // Waits until the bytes contain TEXT; the bytes either way.
    std::string wait_for(std::string const& text, std::chrono::seconds timeout = std::chrono::seconds(10)) const;
    [[nodiscard]] int pid() const { return m_process.pid(); }

private:
    std::filesystem::path m_file;
    Background m_process;
};

// A real tray host started now (xfce4-panel on X11, waybar on sway): ready once it hosts.
class TrayHost {
public:
    explicit TrayHost(std::string const& kind);
    [[nodiscard]] bool ready() const { return m_ready; }

private:
    Background m_process;
    bool m_ready { false };
};

// Whether NAME has an owner on the session bus; whether the bus could start it.
bool bus_name_has_owner(std::string const& name);
bool bus_name_activatable(std::string const& name);

// The items registered with the StatusNotifierWatcher on the session bus, as gdbus prints
// them ("" while there is no watcher).
std::string status_notifier_items();

// Whether the X window named ICON sits below a window named PANEL in the window tree (an
// XEmbed icon is reparented into the tray's socket when it docks): ("tray-probe", "xfce4-panel").
bool xembed_icon_docked_in(std::string const& icon, std::string const& panel);

// Polls TEST every 50 ms until it holds or the time is up.
bool wait_until(std::chrono::milliseconds timeout, std::function<bool()> const& test);

}
