#include "app_process.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaryn::e2e {

AppProcess::AppProcess(std::string binary, std::vector<std::string> environment)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        std::abort();
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] })
            close(fd);
        for (auto& variable : environment)
            putenv(variable.data());
        execl(binary.c_str(), binary.c_str(), nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    m_stdin = in[1];
    m_readers.emplace_back([this, fd = out[0]] { read_stream(fd, m_out); });
    m_readers.emplace_back([this, fd = err[0]] { read_stream(fd, m_err); });
}

AppProcess::~AppProcess()
{
    if (running()) {
        kill(m_pid, SIGTERM);
        if (!wait_for_exit(std::chrono::seconds(3))) {
            kill(m_pid, SIGKILL);
            wait_for_exit(std::chrono::seconds(3));
        }
    }
    close(m_stdin);
    for (auto& reader : m_readers)
        reader.join();
}

void AppProcess::read_stream(int fd, std::vector<std::string>& lines)
{
    std::string partial;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        std::lock_guard lock(m_mutex);
        partial.append(buffer, static_cast<size_t>(count));
        size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            lines.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
        m_changed.notify_all();
    }
    close(fd);
}

void AppProcess::send(std::string const& line)
{
    std::string text = line + "\n";
    (void)!write(m_stdin, text.data(), text.size());
}

std::optional<std::string> AppProcess::wait_for(std::vector<std::string>& lines,
    std::function<bool(std::string const&)> const& test, std::chrono::milliseconds timeout, size_t from)
{
    std::unique_lock lock(m_mutex);
    size_t seen = from;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (; seen < lines.size(); ++seen) {
            if (test(lines[seen]))
                return lines[seen];
        }
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return std::nullopt;
    }
}

std::optional<std::string> AppProcess::wait_for_output(
    std::function<bool(std::string const&)> const& test, std::chrono::milliseconds timeout, size_t from)
{
    return wait_for(m_out, test, timeout, from);
}

std::optional<std::string> AppProcess::wait_for_error(
    std::function<bool(std::string const&)> const& test, std::chrono::milliseconds timeout, size_t from)
{
    return wait_for(m_err, test, timeout, from);
}

size_t AppProcess::output_count()
{
    std::lock_guard lock(m_mutex);
    return m_out.size();
}

size_t AppProcess::error_count()
{
    std::lock_guard lock(m_mutex);
    return m_err.size();
}

std::optional<int> AppProcess::wait_for_exit(std::chrono::milliseconds timeout)
{
    if (m_status)
        return m_status;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool AppProcess::running()
{
    return !wait_for_exit(std::chrono::milliseconds(0));
}

std::vector<std::string> AppProcess::error_lines(size_t from)
{
    std::lock_guard lock(m_mutex);
    return { m_err.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_err.size())), m_err.end() };
}

std::string command_output(std::string const& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

CommandRun run_command(std::string const& command)
{
    CommandRun run;
    run.output = command_output(command + " 2>&1; echo \"exit=$?\"");
    auto mark = run.output.rfind("exit=");
    if (mark != std::string::npos) {
        run.status = std::atoi(run.output.c_str() + mark + 5);
        run.output.erase(mark);
    }
    return run;
}

}
