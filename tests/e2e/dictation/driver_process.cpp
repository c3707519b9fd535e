#include "driver_process.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaryn::e2e {

DriverProcess::DriverProcess(std::string const& executable, std::map<std::string, std::string> const& extra_environment,
    std::string const& stderr_path)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        for (auto const& [name, value] : extra_environment)
            setenv(name.c_str(), value.c_str(), 1);
        for (int fd = 3; fd < 256; ++fd)
            close(fd);
        execl(executable.c_str(), executable.c_str(), nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_reader = std::thread([this, fd = out[0]] { read_output(fd); });
}

DriverProcess::~DriverProcess()
{
    send("quit");
    close(m_stdin);
    for (int i = 0; i < 40; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        usleep(50 * 1000);
    }
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_reader.join();
}

void DriverProcess::send(std::string const& line)
{
    std::string text = line + "\n";
    (void)!write(m_stdin, text.data(), text.size());
}

void DriverProcess::read_output(int fd)
{
    std::string pending;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) {
        pending.append(chunk, static_cast<size_t>(got));
        size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            auto line = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
            pending.erase(0, end + 1);
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::move(line));
            m_changed.notify_all();
        }
    }
    close(fd);
}

nlohmann::json DriverProcess::wait_for(
    std::function<bool(nlohmann::json const&)> const& predicate, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    size_t checked = 0;
    nlohmann::json found;
    m_changed.wait_for(lock, timeout, [&] {
        for (; checked < m_lines.size(); ++checked) {
            if (predicate(m_lines[checked])) {
                found = m_lines[checked];
                return true;
            }
        }
        return false;
    });
    return found;
}

bool DriverProcess::wait_for_count(
    std::function<bool(nlohmann::json const&)> const& predicate, size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(
        lock, timeout, [&] { return size_t(std::ranges::count_if(m_lines, predicate)) >= count; });
}

std::vector<nlohmann::json> DriverProcess::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void press_keys(std::vector<std::pair<std::string, std::string>> const& keys)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("no display");
    for (auto const& [name, action] : keys) {
        // "#108": a key by its keycode, whatever the layout gives it.
        KeyCode code = name.starts_with('#') ? KeyCode(std::stoi(name.substr(1)))
                                             : XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
        if (action != "up")
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        if (action != "down")
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        usleep(20 * 1000);
    }
    XCloseDisplay(display);
}

void play_into_microphone(std::string const& wav_path)
{
    char const* sink = std::getenv("PULSE_SINK_NAME");
    std::string command = "paplay -d " + std::string(sink ? sink : "dictation") + " '" + wav_path + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("paplay failed");
}

}
