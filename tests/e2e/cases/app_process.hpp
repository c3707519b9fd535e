#pragma once

// A child process with its standard streams on pipes, for end-to-end tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::e2e {

class AppProcess {
public:
    AppProcess(std::string binary, std::vector<std::string> environment);
    ~AppProcess();

    void send(std::string const& line);
    // Waits until a line of standard output (or error) satisfies the test; lines before
    // `from` (a count taken earlier) are not looked at.
    std::optional<std::string> wait_for_output(std::function<bool(std::string const&)> const& test,
        std::chrono::milliseconds timeout = std::chrono::seconds(20), size_t from = 0);
    std::optional<std::string> wait_for_error(std::function<bool(std::string const&)> const& test,
        std::chrono::milliseconds timeout = std::chrono::seconds(20), size_t from = 0);
    [[nodiscard]] size_t output_count();
    [[nodiscard]] size_t error_count();
    // The exit status, or none when the process still runs after the timeout.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    [[nodiscard]] bool running();
    [[nodiscard]] std::vector<std::string> error_lines(size_t from = 0);
    [[nodiscard]] int pid() const { return m_pid; }

private:
    void read_stream(int fd, std::vector<std::string>& lines);
    std::optional<std::string> wait_for(std::vector<std::string>& lines,
        std::function<bool(std::string const&)> const& test, std::chrono::milliseconds timeout, size_t from);

    int m_pid { -1 };
    int m_stdin { -1 };
    std::optional<int> m_status;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_out;
    std::vector<std::string> m_err;
    std::vector<std::thread> m_readers;
};

// Runs a shell command and returns its standard output.
std::string command_output(std::string const& command);

struct CommandRun {
    int status { -1 };
    std::string output; // standard output and standard error
};
// Runs a shell command; its exit status and everything it printed.
CommandRun run_command(std::string const& command);

}
