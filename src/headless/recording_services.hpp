#pragma once

// A script host and a pasteboard that do nothing but record what they are asked, for the
// tessaryn-dev harness and tests. Each can report every request to an observer as it
// happens.

#include "platform/pasteboard.hpp"
#include "platform/script_host.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::headless {

class RecordingScriptHost final : public platform::ScriptHost {
public:
    // How a process run answers; by default a success with no output.
    using Responder = std::function<Result<platform::ScriptProcessExit>(std::string_view source)>;
    using Observer = std::function<void(std::string_view source, bool in_process)>;

    [[nodiscard]] Result<platform::ScriptProcessExit> run_process(std::string_view source) override;
    [[nodiscard]] std::unique_ptr<platform::InProcessScript> compile(std::string_view source) override;

    void set_responder(Responder responder);
    void set_observer(Observer observer);
    // Every source run, in order, process runs and in-process executions alike.
    [[nodiscard]] std::vector<std::string> sources() const;

    void record(std::string_view source, bool in_process);

private:
    mutable std::mutex m_mutex;
    Responder m_responder;
    Observer m_observer;
    std::vector<std::string> m_sources;
};

class RecordingPasteboard final : public platform::Pasteboard {
public:
    using Observer = std::function<void(std::string_view text)>;

    [[nodiscard]] bool open() override { return true; }
    void clear_contents() override;
    [[nodiscard]] bool write_string(std::string_view text) override;

    void set_observer(Observer observer);
    [[nodiscard]] std::vector<std::string> writes() const;

private:
    mutable std::mutex m_mutex;
    Observer m_observer;
    std::vector<std::string> m_writes;
};

}
