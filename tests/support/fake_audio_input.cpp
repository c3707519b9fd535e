#include "support/fake_audio_input.hpp"

namespace tessaryn::test_support {

namespace {

    class FakeStream final : public platform::AudioStream {
    public:
        FakeStream(
            std::shared_ptr<void> callbacks, std::shared_ptr<std::atomic<int>> live, int& started, bool fail_start)
            : m_callbacks(std::move(callbacks))
            , m_live(std::move(live))
            , m_started(started)
            , m_fail_start(fail_start)
        {
            ++*m_live;
        }
        ~FakeStream() override { --*m_live; }

        Result<void> play() override
        {
            if (m_fail_start)
                return fail("device said no");
            ++m_started;
            return {};
        }

    private:
        std::shared_ptr<void> m_callbacks;
        std::shared_ptr<std::atomic<int>> m_live;
        int& m_started;
        bool m_fail_start;
    };

}

Result<std::string> FakeAudioInput::default_input_device()
{
    if (failure == Failure::NoDevice)
        return fail("device said no");
    return std::string("fake-source");
}

Result<std::string> FakeAudioInput::device_name(std::string const&)
{
    return name;
}

Result<platform::AudioInputConfig> FakeAudioInput::default_input_config(std::string const&)
{
    if (failure == Failure::Config)
        return fail("device said no");
    return config;
}

Result<std::unique_ptr<platform::AudioStream>> FakeAudioInput::build_input_stream(std::string const&,
    platform::AudioInputConfig const&, platform::AudioDataCallback on_data, platform::AudioErrorCallback on_error)
{
    if (failure == Failure::Open)
        return fail("device said no");
    auto callbacks = std::make_shared<Callbacks>(Callbacks { std::move(on_data), std::move(on_error) });
    m_current = callbacks;
    return std::make_unique<FakeStream>(callbacks, live_streams, streams_started, failure == Failure::Start);
}

bool FakeAudioInput::deliver(std::vector<float> const& block)
{
    auto callbacks = m_current.lock();
    if (!callbacks)
        return false;
    callbacks->on_data(block);
    return true;
}

void FakeAudioInput::report_error(std::string const& message)
{
    if (auto callbacks = m_current.lock())
        callbacks->on_error(message);
}

}
