#include "platform/linux/sound/pulse_audio_input.hpp"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <fmt/format.h>
#include <optional>
#include <utility>

namespace tessaryn::platform {

namespace {

    constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(3);
    constexpr auto QUERY_TIMEOUT = std::chrono::seconds(3);
    // Blocks of about 20 ms: the first samples arrive soon after the start.
    constexpr uint32_t FRAGMENT_MS = 20;

    std::string pulse_error(pa_context* context)
    {
        return pa_strerror(pa_context_errno(context));
    }

}

// A threaded main loop with a context in READY state. Every call into libpulse on it is
// made with the loop locked.
class PulseConnection {
public:
    static Result<std::shared_ptr<PulseConnection>> open()
    {
        auto connection = std::shared_ptr<PulseConnection>(new PulseConnection());
        if (auto ready = connection->connect(); !ready)
            return std::unexpected(ready.error());
        return connection;
    }

    ~PulseConnection()
    {
        if (m_context) {
            pa_threaded_mainloop_lock(m_loop);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            pa_threaded_mainloop_unlock(m_loop);
        }
        if (m_loop) {
            pa_threaded_mainloop_stop(m_loop);
            pa_threaded_mainloop_free(m_loop);
        }
    }

    [[nodiscard]] bool is_ready()
    {
        Lock lock(*this);
        return pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    pa_threaded_mainloop* loop() { return m_loop; }
    pa_context* context() { return m_context; }

    // Holds the loop's lock for the scope.
    class Lock {
    public:
        explicit Lock(PulseConnection& connection)
            : m_loop(connection.m_loop)
        {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }

    private:
        pa_threaded_mainloop* m_loop;
    };

    // Runs an introspection call and waits (with the lock held) for its callback to signal.
    template<typename Start> Result<void> run(Start start, char const* what)
    {
        Lock lock(*this);
        m_done = false;
        pa_operation* operation = start();
        if (!operation)
            return fail(fmt::format("{}: {}", what, pulse_error(m_context)));
        auto deadline = std::chrono::steady_clock::now() + QUERY_TIMEOUT;
        while (!m_done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (std::chrono::steady_clock::now() > deadline || pa_context_get_state(m_context) != PA_CONTEXT_READY)
                break;
            wait_a_little();
        }
        bool done = m_done;
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
        if (!done)
            return fail(fmt::format("{}: no answer from the sound server", what));
        return {};
    }

    // Called from a libpulse callback (loop thread, lock held).
    void finish()
    {
        m_done = true;
        pa_threaded_mainloop_signal(m_loop, 0);
    }

    // Waits for a signal with the lock held, waking at least every 50 ms.
    void wait_a_little()
    {
        // pa_threaded_mainloop_wait has no time-out; a timer event wakes it instead.
        auto* api = pa_threaded_mainloop_get_api(m_loop);
        timeval when {};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, 50 * 1000);
        auto* timer = api->time_new(
            api, &when,
            [](pa_mainloop_api*, pa_time_event*, timeval const*, void* loop) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            m_loop);
        pa_threaded_mainloop_wait(m_loop);
        api->time_free(timer);
    }

private:
    PulseConnection()
        : m_loop(pa_threaded_mainloop_new())
    {
    }

    Result<void> connect()
    {
        if (!m_loop)
            return fail("Could not create the sound server loop");
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tessaryn");
        if (!m_context)
            return fail("Could not create a sound server context");
        pa_context_set_state_callback(
            m_context,
            [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            m_loop);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return fail(fmt::format("Could not connect to the sound server: {}", pulse_error(m_context)));
        if (pa_threaded_mainloop_start(m_loop) < 0)
            return fail("Could not start the sound server loop");

        Lock lock(*this);
        auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
        for (;;) {
            auto state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return {};
            if (!PA_CONTEXT_IS_GOOD(state))
                return fail(fmt::format("Could not connect to the sound server: {}", pulse_error(m_context)));
            if (std::chrono::steady_clock::now() > deadline)
                return fail("Could not connect to the sound server: no answer");
            wait_a_little();
        }
    }

    pa_threaded_mainloop* m_loop { nullptr };
    pa_context* m_context { nullptr };
    bool m_done { false };
};

namespace {

    struct SourceFacts {
        std::string description;
        pa_sample_spec spec {};
        pa_channel_map map {};
        bool found { false };
    };

    Result<SourceFacts> source_facts(PulseConnection& connection, std::string const& device)
    {
        SourceFacts facts;
        struct Query {
            PulseConnection* connection;
            SourceFacts* facts;
        } query { &connection, &facts };
        auto ran = connection.run(
            [&] {
                return pa_context_get_source_info_by_name(
                    connection.context(), device.c_str(),
                    [](pa_context*, pa_source_info const* info, int eol, void* data) {
                        auto* q = static_cast<Query*>(data);
                        if (info && !q->facts->found) {
                            q->facts->found = true;
                            q->facts->description = info->description ? info->description : "";
                            q->facts->spec = info->sample_spec;
                            q->facts->map = info->channel_map;
                        }
                        if (eol != 0)
                            q->connection->finish();
                    },
                    &query);
            },
            "Could not read the source");
        if (!ran)
            return std::unexpected(ran.error());
        if (!facts.found)
            return fail(fmt::format("No source named {}", device));
        return facts;
    }

    // A record stream on its own connection's loop. Blocks are read on the loop thread and
    // handed on unchanged (the server converts to float32 at the asked rate and channels).
    class PulseRecordStream final : public AudioStream {
    public:
        PulseRecordStream(std::shared_ptr<PulseConnection> connection, std::shared_ptr<SpareStreamConnection> spare,
            AudioDataCallback on_data, AudioErrorCallback on_error)
            : m_connection(std::move(connection))
            , m_spare(std::move(spare))
            , m_on_data(std::move(on_data))
            , m_on_error(std::move(on_error))
        {
        }

        ~PulseRecordStream() override
        {
            if (m_stream) {
                PulseConnection::Lock lock(*m_connection);
                pa_stream_set_read_callback(m_stream, nullptr, nullptr);
                pa_stream_set_state_callback(m_stream, nullptr, nullptr);
                pa_stream_disconnect(m_stream);
                pa_stream_unref(m_stream);
                // After this the loop thread calls none of our callbacks again.
            }
            std::shared_ptr<PulseConnection> displaced;
            {
                std::lock_guard lock(m_spare->mutex);
                displaced = std::exchange(m_spare->connection, std::move(m_connection));
            }
        }

        Result<void> connect(std::string const& device, AudioInputConfig const& config)
        {
            pa_sample_spec spec { PA_SAMPLE_FLOAT32NE, config.sample_rate, static_cast<uint8_t>(config.channels) };
            if (config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec))
                return fail(fmt::format("Unsupported format: {} Hz, {} channels", config.sample_rate, config.channels));
            TRY_ASSIGN(map, channel_map(device, config.channels));
            PulseConnection::Lock lock(*m_connection);
            m_stream = pa_stream_new(m_connection->context(), "Dictation", &spec, &map);
            if (!m_stream)
                return fail(pulse_error(m_connection->context()));
            pa_stream_set_read_callback(m_stream, on_read, this);
            pa_stream_set_state_callback(m_stream, on_state, this);

            pa_buffer_attr attributes {};
            attributes.maxlength = static_cast<uint32_t>(-1);
            attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(FRAGMENT_MS * 1000, &spec));
            auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
            if (pa_stream_connect_record(m_stream, device.c_str(), &attributes, flags) < 0)
                return fail(pulse_error(m_connection->context()));

            auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
            for (;;) {
                auto state = pa_stream_get_state(m_stream);
                if (state == PA_STREAM_READY)
                    return {};
                if (!PA_STREAM_IS_GOOD(state))
                    return fail(pulse_error(m_connection->context()));
                if (std::chrono::steady_clock::now() > deadline)
                    return fail("The sound server did not open the stream");
                m_connection->wait_a_little();
            }
        }

        Result<void> play() override
        {
            PulseConnection::Lock lock(*m_connection);
            if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
                return fail("The stream is not open");
            if (!pa_stream_is_corked(m_stream))
                return {};
            pa_operation* operation = pa_stream_cork(m_stream, 0, nullptr, nullptr);
            if (!operation)
                return fail(pulse_error(m_connection->context()));
            pa_operation_unref(operation);
            return {};
        }

    private:
        // The source's own channel map, so the server hands its channels over unchanged. A
        // stream without a map gets libpulse's default one, which covers 1 to 6 channels
        // only: array microphones and multichannel interfaces would never record.
        Result<pa_channel_map> channel_map(std::string const& device, uint16_t channels)
        {
            TRY_ASSIGN(facts, source_facts(*m_connection, device));
            pa_channel_map map = facts.map;
            if (map.channels == channels && pa_channel_map_valid(&map))
                return map;
            // A count other than the source's: the usual positions, then auxiliary ones.
            if (!pa_channel_map_init_extend(&map, static_cast<unsigned>(channels), PA_CHANNEL_MAP_DEFAULT))
                return fail(fmt::format("No channel map for {} channels", channels));
            return map;
        }

        static void on_read(pa_stream* stream, size_t, void* data)
        {
            auto* self = static_cast<PulseRecordStream*>(data);
            void const* bytes = nullptr;
            size_t size = 0;
            while (pa_stream_readable_size(stream) > 0) {
                if (pa_stream_peek(stream, &bytes, &size) < 0)
                    return;
                if (size == 0)
                    return;
                // A hole (no data for a stretch) comes as null bytes with a size: skip it.
                if (bytes)
                    self->m_on_data(std::span<float const>(static_cast<float const*>(bytes), size / sizeof(float)));
                pa_stream_drop(stream);
            }
        }

        static void on_state(pa_stream* stream, void* data)
        {
            auto* self = static_cast<PulseRecordStream*>(data);
            if (pa_stream_get_state(stream) == PA_STREAM_FAILED && self->m_on_error)
                self->m_on_error(pulse_error(pa_stream_get_context(stream)));
            pa_threaded_mainloop_signal(self->m_connection->loop(), 0);
        }

        std::shared_ptr<PulseConnection> m_connection;
        std::shared_ptr<SpareStreamConnection> m_spare;
        AudioDataCallback m_on_data;
        AudioErrorCallback m_on_error;
        pa_stream* m_stream { nullptr };
    };

}

PulseAudioInput::PulseAudioInput() = default;
PulseAudioInput::~PulseAudioInput() = default;

Result<std::shared_ptr<PulseConnection>> PulseAudioInput::connection()
{
    std::lock_guard lock(m_mutex);
    if (m_connection && m_connection->is_ready())
        return m_connection;
    m_connection.reset();
    auto opened = PulseConnection::open();
    if (!opened)
        return opened;
    m_connection = *opened;
    return m_connection;
}

Result<std::string> PulseAudioInput::default_input_device()
{
    auto connection = this->connection();
    if (!connection)
        return std::unexpected(connection.error());
    std::optional<std::string> name;
    struct Query {
        PulseConnection* connection;
        std::optional<std::string>* name;
    } query { connection->get(), &name };
    auto ran = (*connection)
                   ->run(
                       [&] {
                           return pa_context_get_server_info((*connection)->context(),
                               [](pa_context*, pa_server_info const* info, void* data) {
                                   auto* q = static_cast<Query*>(data);
                                   if (info && info->default_source_name && *info->default_source_name)
                                       *q->name = info->default_source_name;
                                   q->connection->finish();
                               },
                               &query);
                       },
                       "Could not ask the sound server");
    if (!ran)
        return std::unexpected(ran.error());
    if (!name)
        return fail("The sound server has no default source");
    return *name;
}

Result<std::string> PulseAudioInput::device_name(std::string const& device)
{
    auto connection = this->connection();
    if (!connection)
        return std::unexpected(connection.error());
    auto facts = source_facts(**connection, device);
    if (!facts)
        return std::unexpected(facts.error());
    return facts->description;
}

Result<AudioInputConfig> PulseAudioInput::default_input_config(std::string const& device)
{
    auto connection = this->connection();
    if (!connection)
        return std::unexpected(connection.error());
    auto facts = source_facts(**connection, device);
    if (!facts)
        return std::unexpected(facts.error());
    return AudioInputConfig { facts->spec.rate, facts->spec.channels };
}

Result<std::unique_ptr<AudioStream>> PulseAudioInput::build_input_stream(
    std::string const& device, AudioInputConfig const& config, AudioDataCallback on_data, AudioErrorCallback on_error)
{
    // Each stream gets a connection of its own, so that dropping it never waits on a query:
    // the one the last stream left when the server still has it, else a new one.
    std::shared_ptr<PulseConnection> spare;
    {
        std::lock_guard lock(m_spare->mutex);
        spare = std::move(m_spare->connection);
    }
    if (!spare || !spare->is_ready()) {
        spare.reset();
        auto opened = PulseConnection::open();
        if (!opened)
            return std::unexpected(opened.error());
        spare = std::move(*opened);
    }
    auto stream
        = std::make_unique<PulseRecordStream>(std::move(spare), m_spare, std::move(on_data), std::move(on_error));
    if (auto connected = stream->connect(device, config); !connected)
        return std::unexpected(connected.error());
    return std::unique_ptr<AudioStream>(std::move(stream));
}

}
