#include "support/fake_script_host.hpp"

namespace tessaryn::test_support {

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

class FakeScriptHost::Script final : public platform::InProcessScript {
public:
    Script(FakeScriptHost& host, std::string source)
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
    FakeScriptHost& m_host;
    std::string m_source;
};

Result<platform::ScriptProcessExit> FakeScriptHost::run_process(std::string_view source)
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

std::unique_ptr<platform::InProcessScript> FakeScriptHost::compile(std::string_view source)
{
    record("compile: " + std::string(source));
    std::lock_guard lock(m_mutex);
    if (m_refuse_compile)
        return nullptr;
    return std::make_unique<Script>(*this, std::string(source));
}

void FakeScriptHost::on_run_process(ProcessHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_process_handler = std::move(handler);
}

void FakeScriptHost::on_execute(ExecuteHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_execute_handler = std::move(handler);
}

void FakeScriptHost::refuse_compile(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuse_compile = refuse;
}

std::vector<std::string> FakeScriptHost::process_sources() const
{
    return with_prefix(calls(), "run: ");
}

std::vector<std::string> FakeScriptHost::compiled_sources() const
{
    return with_prefix(calls(), "compile: ");
}

std::vector<std::string> FakeScriptHost::executed_sources() const
{
    return with_prefix(calls(), "execute: ");
}

std::vector<std::string> FakeScriptHost::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

platform::ScriptProcessExit FakeScriptHost::exit_with(
    int status, std::string standard_output, std::string standard_error)
{
    return { .success = status == 0,
        .status = status,
        .standard_output = std::move(standard_output),
        .standard_error = std::move(standard_error) };
}

platform::InProcessScriptOutcome FakeScriptHost::script_error(platform::ScriptErrorInfo info)
{
    return { .success = false, .error = std::move(info) };
}

void FakeScriptHost::record(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

}
