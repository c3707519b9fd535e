#pragma once

#include "platform/script_host.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::headless {

// A script host that records every script it is given and answers with scripted
// outcomes, for the tessaryn-dev harness and tests. By default every process run exits
// successfully with empty output and every in-process script succeeds.
//
//     RecordingScriptHost scripts;
//     scripts.on_run_process([](std::string_view) { return RecordingScriptHost::exit_with(1, "", "denied\n"); });
//     activate_target_app(scripts, "Notes");
//     EXPECT_EQ(scripts.process_sources().at(0), "tell application \"Notes\" to activate");
class RecordingScriptHost final : public platform::ScriptHost {
public:
    using ProcessHandler = std::function<Result<platform::ScriptProcessExit>(std::string_view source)>;
    using ExecuteHandler = std::function<platform::InProcessScriptOutcome(std::string_view source)>;

    [[nodiscard]] Result<platform::ScriptProcessExit> run_process(std::string_view source) override;
    std::unique_ptr<platform::InProcessScript> compile(std::string_view source) override;

    void on_run_process(ProcessHandler handler);
    void on_execute(ExecuteHandler handler);
    // While set, compile() returns null, as when the script object cannot be made.
    void refuse_compile(bool refuse);

    [[nodiscard]] std::vector<std::string> process_sources() const;
    [[nodiscard]] std::vector<std::string> compiled_sources() const;
    [[nodiscard]] std::vector<std::string> executed_sources() const;
    // Every call in order: "run: <source>", "compile: <source>", "execute: <source>".
    [[nodiscard]] std::vector<std::string> calls() const;

    static platform::ScriptProcessExit exit_with(int status, std::string standard_output, std::string standard_error);
    static platform::InProcessScriptOutcome script_error(platform::ScriptErrorInfo info);

private:
    class Script;
    void record(std::string call);

    mutable std::mutex m_mutex;
    ProcessHandler m_process_handler;
    ExecuteHandler m_execute_handler;
    bool m_refuse_compile { false };
    std::vector<std::string> m_calls;
};

}
