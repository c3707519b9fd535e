#include "headless/recording_script_host.hpp"

namespace tessaryn::headless {

namespace {

    std::vector<std::string> with_prefix(std::vector<std::string> const& calls, std::string_view prefix)
    {
        std::vector<std::string> out;
        for (auto const& call : calls) {
            if (call.starts_with(prefix))
                out.push_back(call.substr(prefix.size()));
        }
        return out;
    }

}

class RecordingScriptHost::Script final : public platform::InProcessScript {
public:
    Script(RecordingScriptHost& host, std::string source)
        : m_host(host)
        , m_source(std::move(source))
    {
    }

    platform::InProcessScriptOutcome execute() override
    {
        m_host.record("execute: " + m_source);
        ExecuteHandler handler;
        {
            std::lock_guard lock(m_host.m_mutex);
            handler = m_host.m_execute_handler;
        }
        if (handler)
            return handler(m_source);
        return { .success = true };
    }

private:
    RecordingScriptHost& m_host;
    std::string m_source;
};

Result<platform::ScriptProcessExit> RecordingScriptHost::run_process(std::string_view source)
{
    record("run: " + std::string(source));
    ProcessHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_process_handler;
    }
    if (handler)
        return handler(source);
    return exit_with(0, "", "");
}

std::unique_ptr<platform::InProcessScript> RecordingScriptHost::compile(std::string_view source)
{
    record("compile: " + std::string(source));
    std::lock_guard lock(m_mutex);
    if (m_refuse_compile)
        return nullptr;
    return std::make_unique<Script>(*this, std::string(source));
}

void RecordingScriptHost::on_run_process(ProcessHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_process_handler = std::move(handler);
}

void RecordingScriptHost::on_execute(ExecuteHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_execute_handler = std::move(handler);
}

void RecordingScriptHost::refuse_compile(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuse_compile = refuse;
}

std::vector<std::string> RecordingScriptHost::process_sources() const
{
    return with_prefix(calls(), "run: ");
}

std::vector<std::string> RecordingScriptHost::compiled_sources() const
{
    return with_prefix(calls(), "compile: ");
}

std::vector<std::string> RecordingScriptHost::executed_sources() const
{
    return with_prefix(calls(), "execute: ");
}

std::vector<std::string> RecordingScriptHost::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

platform::ScriptProcessExit RecordingScriptHost::exit_with(
    int status, std::string standard_output, std::string standard_error)
{
    return { .success = status == 0,
        .status = status,
        .standard_output = std::move(standard_output),
        .standard_error = std::move(standard_error) };
}

platform::InProcessScriptOutcome RecordingScriptHost::script_error(platform::ScriptErrorInfo info)
{
    return { .success = false, .error = std::move(info) };
}

void RecordingScriptHost::record(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

}
