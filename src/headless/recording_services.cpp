#include "headless/recording_services.hpp"

namespace tessaryn::headless {

namespace {

    class RecordedScript final : public platform::InProcessScript {
    public:
        RecordedScript(RecordingScriptHost& host, std::string source)
            : m_host(host)
            , m_source(std::move(source))
        {
        }

        platform::InProcessScriptOutcome execute() override
        {
            m_host.record(m_source, true);
            return platform::InProcessScriptOutcome { true, std::nullopt };
        }

    private:
        RecordingScriptHost& m_host;
        std::string m_source;
    };

}

Result<platform::ScriptProcessExit> RecordingScriptHost::run_process(std::string_view source)
{
    record(source, false);
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        responder = m_responder;
    }
    if (responder)
        return responder(source);
    return platform::ScriptProcessExit { true, 0, "", "" };
}

std::unique_ptr<platform::InProcessScript> RecordingScriptHost::compile(std::string_view source)
{
    return std::make_unique<RecordedScript>(*this, std::string(source));
}

void RecordingScriptHost::set_responder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void RecordingScriptHost::set_observer(Observer observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::vector<std::string> RecordingScriptHost::sources() const
{
    std::lock_guard lock(m_mutex);
    return m_sources;
}

void RecordingScriptHost::record(std::string_view source, bool in_process)
{
    Observer observer;
    {
        std::lock_guard lock(m_mutex);
        m_sources.emplace_back(source);
        observer = m_observer;
    }
    if (observer)
        observer(source, in_process);
}

void RecordingPasteboard::clear_contents() { }

bool RecordingPasteboard::write_string(std::string_view text)
{
    Observer observer;
    {
        std::lock_guard lock(m_mutex);
        m_writes.emplace_back(text);
        observer = m_observer;
    }
    if (observer)
        observer(text);
    return true;
}

void RecordingPasteboard::set_observer(Observer observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::vector<std::string> RecordingPasteboard::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

}
