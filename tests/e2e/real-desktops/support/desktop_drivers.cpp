#include "desktop_drivers.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessaryn::e2e::desktop {

namespace {

    std::string driver_path(std::string const& name)
    {
        return std::string(TESSARYN_REAL_DESKTOP_DRIVERS) + "/" + name;
    }

    // Forks PROGRAM with ARGS, its standard output on a pipe whose read end comes back.
    int spawn(std::string const& program, std::vector<std::string> const& args, int& output)
    {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0)
            return -1;
        int pid = fork();
        if (pid == 0) {
            dup2(pipe_ends[1], 1);
            std::vector<char*> argv { const_cast<char*>(program.c_str()) };
            for (auto const& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execvp(program.c_str(), argv.data());
            _exit(127);
        }
        close(pipe_ends[1]);
        output = pipe_ends[0];
        return pid;
    }

    std::optional<nlohmann::json> parsed(DriverResult const& result)
    {
        if (result.status != 0)
            return std::nullopt;
        auto json = nlohmann::json::parse(result.output, nullptr, false);
        if (json.is_discarded())
            return std::nullopt;
        return json;
    }

    std::vector<std::string> wait_args(std::string const& name, std::chrono::seconds timeout)
    {
        return { "--wait-focus", name, "--timeout", std::to_string(timeout.count()) };
    }

}

DriverResult run_program(std::string const& program, std::vector<std::string> const& args)
{
    DriverResult result;
    int output = -1;
    int pid = spawn(program, args, output);
    if (pid < 0)
        return result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(output, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(count));
    close(output);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

DriverResult run_driver(std::string const& name, std::vector<std::string> const& args)
{
    return run_program(driver_path(name), args);
}

bool gnome_input(std::vector<std::string> const& actions)
{
    return run_driver("gnome_input.py", actions).status == 0;
}

std::optional<nlohmann::json> gnome_windows()
{
    return parsed(run_driver("gnome_windows.py", {}));
}

std::optional<nlohmann::json> gnome_wait_focus(std::string const& wm_class, std::chrono::seconds timeout)
{
    return parsed(run_driver("gnome_windows.py", wait_args(wm_class, timeout)));
}

std::optional<nlohmann::json> gnome_focus_history()
{
    return parsed(run_driver("gnome_windows.py", { "--focus-history" }));
}

bool gnome_screenshot(std::filesystem::path const& png)
{
    return run_driver("gnome_screenshot.py", { png.string() }).status == 0;
}

bool gnome_answer_portal_dialog(DialogAnswer answer, std::chrono::seconds timeout)
{
    return run_driver("gnome_portal_dialog.py",
               { answer == DialogAnswer::Accept ? "accept" : "cancel", "--timeout", std::to_string(timeout.count()) })
               .status
        == 0;
}

bool kwin_fake_input(std::vector<std::string> const& actions)
{
    std::string binary = KWIN_FAKE_INPUT;
    return !binary.empty() && run_program(binary, actions).status == 0;
}

std::optional<nlohmann::json> kwin_windows()
{
    return parsed(run_driver("kwin_windows.py", {}));
}

std::optional<nlohmann::json> kwin_wait_focus(std::string const& window_class, std::chrono::seconds timeout)
{
    return parsed(run_driver("kwin_windows.py", wait_args(window_class, timeout)));
}

std::optional<nlohmann::json> kglobalaccel_components()
{
    return parsed(run_driver("kglobalaccel_components.py", {}));
}

bool xtest_keys(std::vector<std::string> const& actions)
{
    return run_program(XTEST_KEY, actions).status == 0;
}

bool bus_name_has_owner(std::string const& name)
{
    auto answer = run_program("gdbus",
        { "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
            "org.freedesktop.DBus.NameHasOwner", name });
    return answer.status == 0 && answer.output.find("true") != std::string::npos;
}

bool bus_name_activatable(std::string const& name)
{
    auto answer = run_program("gdbus",
        { "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
            "org.freedesktop.DBus.ListActivatableNames" });
    return answer.status == 0 && answer.output.find("'" + name + "'") != std::string::npos;
}

std::string status_notifier_items()
{
    return run_program("gdbus",
        { "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
            "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
            "RegisteredStatusNotifierItems" })
        .output;
}

bool xembed_icon_docked_in(std::string const& icon, std::string const& panel)
{
    auto tree = run_program("xwininfo", { "-root", "-tree" }).output;
    // The depths of the panel windows above the line being read.
    std::vector<size_t> panel_depths;
    size_t start = 0;
    for (size_t end; (end = tree.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = tree.substr(start, end - start);
        size_t depth = line.find_first_not_of(' ');
        if (depth == std::string::npos)
            continue;
        while (!panel_depths.empty() && panel_depths.back() >= depth)
            panel_depths.pop_back();
        if (line.find(" \"" + icon + "\": ") != std::string::npos && !panel_depths.empty())
            return true;
        if (line.find(" \"" + panel + "\": ") != std::string::npos)
            panel_depths.push_back(depth);
    }
    return false;
}

bool wait_until(std::chrono::milliseconds timeout, std::function<bool()> const& test)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

Background::Background(std::string const& program, std::vector<std::string> const& args)
{
    m_pid = spawn(program, args, m_output);
}

Background::~Background()
{
    stop();
    if (m_output >= 0)
        close(m_output);
}

bool Background::running()
{
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

void Background::stop()
{
    if (!running())
        return;
    kill(m_pid, SIGTERM);
    if (!wait_until(std::chrono::seconds(3), [&] { return waitpid(m_pid, nullptr, WNOHANG) != 0; })) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

std::optional<std::string> Background::wait_for_line(std::string const& prefix, std::chrono::seconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        size_t start = 0, end;
        while ((end = m_read.find('\n', start)) != std::string::npos) {
            std::string line = m_read.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0)
                return line;
            start = end + 1;
        }
        pollfd waiting { m_output, POLLIN, 0 };
        if (poll(&waiting, 1, 100) > 0) {
            char buffer[1024];
            ssize_t count = read(m_output, buffer, sizeof buffer);
            if (count <= 0)
                return std::nullopt;
            m_read.append(buffer, static_cast<size_t>(count));
        }
    }
    return std::nullopt;
}

RecordingTerminal::RecordingTerminal(std::string const& kind, std::filesystem::path file, std::string const& title)
    : m_file(std::move(file))
    , m_process(driver_path("recording_terminal.py"), { kind, m_file.string(), title })
{
}

bool RecordingTerminal::wait_until_ready(std::chrono::seconds timeout)
{
    return wait_until(timeout, [&] { return std::filesystem::exists(m_file); });
}

std::string RecordingTerminal::bytes() const
{
    std::ifstream in(m_file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

std::string RecordingTerminal::wait_for(std::string const& text, std::chrono::seconds timeout) const
{
    wait_until(timeout, [&] { return bytes().find(text) != std::string::npos; });
    return bytes();
}

TrayHost::TrayHost(std::string const& kind)
    : m_process(driver_path("tray_host.py"), { kind })
    , m_ready(m_process.wait_for_line("READY", std::chrono::seconds(40)).has_value())
{
}

}
