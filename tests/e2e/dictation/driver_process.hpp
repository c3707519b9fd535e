#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::e2e {

// The dictation driver as a child process: commands go to its standard input, every
// JSON line it prints is collected, its standard error goes to a file.
class DriverProcess {
public:
    DriverProcess(std::string const& executable, std::map<std::string, std::string> const& extra_environment,
        std::string const& stderr_path);
    ~DriverProcess();

    void send(std::string const& line);
    // Waits until a line satisfies the predicate; returns it (null on time-out).
    nlohmann::json wait_for(std::function<bool(nlohmann::json const&)> const& predicate,
        std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Waits until `count` lines satisfy the predicate.
    bool wait_for_count(std::function<bool(nlohmann::json const&)> const& predicate, size_t count,
        std::chrono::milliseconds timeout = std::chrono::seconds(15));
    [[nodiscard]] std::vector<nlohmann::json> lines() const;

private:
    void read_output(int fd);

    int m_pid { -1 };
    int m_stdin { -1 };
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<nlohmann::json> m_lines;
};

// Predicates over driver lines.
inline auto is_event(std::string name)
{
    return [name](nlohmann::json const& line) { return line.value("event", "") == name; };
}

// Presses keys through XTest: pairs of (keysym name or "#" and a keycode, "down" | "up" | "tap").
void press_keys(std::vector<std::pair<std::string, std::string>> const& keys);
// Plays a WAV into the virtual microphone in real time; blocks until it has played.
void play_into_microphone(std::string const& wav_path);

}
