#include "process_tree.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaryn::e2e {

namespace {

    std::string read_proc_file(int pid, char const* name)
    {
        std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    // Processes below `root` that are still running (not zombies).
    std::vector<int> running_below(int root)
    {
        std::vector<int> pids;
        for (auto const& process : descendants_of(root)) {
            if (process.state != 'Z')
                pids.push_back(process.pid);
        }
        return pids;
    }

    void reap_children(int left_to_owner)
    {
        for (auto const& process : descendants_of(getpid())) {
            if (process.parent == getpid() && process.pid != left_to_owner)
                waitpid(process.pid, nullptr, WNOHANG);
        }
    }

}

bool become_child_subreaper()
{
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

std::optional<ProcessInfo> process_info(int pid)
{
    auto stat = read_proc_file(pid, "stat");
    // "pid (name) state ppid …": the name may hold blanks and parentheses.
    auto name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return std::nullopt;
    ProcessInfo info { .pid = pid };
    std::istringstream rest(stat.substr(name_end + 1));
    if (!(rest >> info.state >> info.parent))
        return std::nullopt;
    return info;
}

std::vector<ProcessInfo> descendants_of(int root)
{
    std::multimap<int, ProcessInfo> by_parent;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (auto info = process_info(std::stoi(name)))
            by_parent.emplace(info->parent, *info);
    }
    std::vector<ProcessInfo> found;
    std::vector<int> parents { root };
    for (size_t next = 0; next < parents.size(); ++next) {
        auto [first, last] = by_parent.equal_range(parents[next]);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            parents.push_back(it->second.pid);
        }
    }
    return found;
}

std::string executable_of(int pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

std::vector<std::string> arguments_of(int pid)
{
    std::vector<std::string> arguments;
    std::istringstream text(read_proc_file(pid, "cmdline"));
    for (std::string argument; std::getline(text, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

std::set<std::string> shared_streams_of(int pid)
{
    std::set<std::string> streams;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (std::stoi(entry.path().filename().string()) < 3)
            continue;
        auto target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[") || target.starts_with("pipe:["))
            streams.insert(target);
    }
    return streams;
}

std::string status_field(int pid, std::string const& name)
{
    std::istringstream status(read_proc_file(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) {
            auto value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

std::optional<int> wait_for_child_exit(int pid, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        auto waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (waited < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

StrayProcessGuard::~StrayProcessGuard()
{
    // Ending a process can start another (a watcher whose parent ended executes the
    // program), so every round signals whatever runs now: TERM first, KILL after 3 s.
    auto const start = std::chrono::steady_clock::now();
    std::set<int> terminated;
    while (true) {
        auto running = running_below(getpid());
        reap_children(m_left_to_owner);
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (running.empty() || elapsed > std::chrono::seconds(6))
            return;
        for (int pid : running) {
            if (elapsed > std::chrono::seconds(3))
                kill(pid, SIGKILL);
            else if (terminated.insert(pid).second)
                kill(pid, SIGTERM);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}
