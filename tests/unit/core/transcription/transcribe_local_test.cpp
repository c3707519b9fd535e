#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "core/transcription/transcription.hpp"
#include "synth_model/synth_model.hpp"

#include "wav_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace tessaryn::test {
namespace {

    namespace fs = std::filesystem;

    class TranscribeLocal : public ::testing::Test {
    protected:
        static void SetUpTestSuite()
        {
            s_dir = fs::temp_directory_path() / ("tessaryn-local-" + std::to_string(getpid()));
            fs::create_directories(s_dir);
            ASSERT_TRUE(synth::write_model_file(synth::tiny(synth::Kind::Scripted), (s_dir / "scripted.bin").string()));
        }

        static void TearDownTestSuite() { fs::remove_all(s_dir); }

        void SetUp() override
        {
            log::init("tessaryn_lib::transcription::local=info", log::Style::Never);
            log::set_sink([this](log::Level, std::string_view target, std::string_view message) {
                std::lock_guard lock(m_mutex);
                if (target == "tessaryn_lib::transcription::local")
                    m_lines.emplace_back(message);
            });
        }

        void TearDown() override
        {
            log::set_sink({});
            log::init("", log::Style::Never);
        }

        static fs::path model() { return s_dir / "scripted.bin"; }

        static std::string noise_wav(size_t frames, uint32_t rate, uint16_t channels)
        {
            std::vector<int16_t> samples(frames * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>((i * 7919) % 20000) - 10000;
            return pcm16_wav(samples, rate, channels);
        }

        static std::string trimmed_script()
        {
            std::string text = synth::scripted_text();
            return text.substr(1); // the script starts with " alpha"
        }

        inline static fs::path s_dir;
        std::mutex m_mutex;
        std::vector<std::string> m_lines;
    };

    TEST_F(TranscribeLocal, ReturnsTheTrimmedTranscriptAndLogsTheClip)
    {
        auto text = transcribe_local(model(), noise_wav(48000, 48000, 2), "Tessaryn");
        ASSERT_TRUE(text) << text.error().chain();
        EXPECT_EQ(*text, trimmed_script());
        ASSERT_EQ(m_lines.size(), 2u);
        EXPECT_EQ(m_lines[0], "Local Whisper: 16000 samples (1.00s) at 16 kHz mono");
        EXPECT_TRUE(m_lines[1].starts_with("Local Whisper inference: ")) << m_lines[1];
        EXPECT_TRUE(m_lines[1].ends_with("s")) << m_lines[1];
    }

    TEST_F(TranscribeLocal, JoinsSegmentsWithoutASeparator)
    {
        // 35 s give two windows, each segment starting with a space.
        auto text = transcribe_local(model(), noise_wav(16000 * 35, 16000, 1), "");
        ASSERT_TRUE(text) << text.error().chain();
        EXPECT_EQ(*text, trimmed_script() + synth::scripted_text());
    }

    TEST_F(TranscribeLocal, ClipsWithoutSegmentsGiveAnEmptyText)
    {
        auto text = transcribe_local(model(), noise_wav(800, 16000, 1), "");
        ASSERT_TRUE(text) << text.error().chain();
        EXPECT_EQ(*text, "");
    }

    TEST_F(TranscribeLocal, FailuresCarryTheirOwnMessages)
    {
        fs::path broken = s_dir / "broken.bin";
        std::ofstream(broken) << "not a model";
        fs::path invalid_name = s_dir / "\xff\xfe.bin";
        fs::copy_file(model(), invalid_name, fs::copy_options::overwrite_existing);
        struct Case {
            char const* name;
            fs::path model;
            std::string wav;
            std::string prompt;
            std::string message;
            std::string chain_part;
        };
        fs::path missing = s_dir / "missing" / "ggml-base.en.bin";
        std::vector<Case> const cases {
            { "missing model", missing, noise_wav(16000, 16000, 1), "",
                "Local Whisper model not found at " + missing.string()
                    + ". Download one from the whisper.cpp model repository and point Tessaryn at it.",
                "" },
            { "audio that is not WAV", model(), "RIFX", "", "Failed to decode recorded audio for local Whisper",
                "Failed to open WAV reader" },
            { "path not UTF-8", invalid_name, noise_wav(16000, 16000, 1), "", "Model path is not valid UTF-8", "" },
            { "not a model", broken, noise_wav(16000, 16000, 1), "", "Failed to load Whisper model", "bad magic" },
            { "prompt with NUL", model(), noise_wav(16000, 16000, 1), std::string("Tess\0aryn", 9),
                "Initial prompt contains null byte", "" },
            { "one 48 kHz sample", model(), noise_wav(1, 48000, 1), "", "Local Whisper inference failed", "" },
        };
        for (auto const& c : cases) {
            auto text = transcribe_local(c.model, c.wav, c.prompt);
            ASSERT_FALSE(text) << c.name;
            EXPECT_EQ(text.error().message(), c.message) << c.name;
            EXPECT_NE(text.error().chain().find(c.chain_part), std::string::npos)
                << c.name << ": " << text.error().chain();
        }
    }

    TEST_F(TranscribeLocal, SpawnedTranscriptionYieldsTheSameText)
    {
        Runtime runtime(2);
        auto handle = spawn_local_transcription(runtime, model(), noise_wav(16000, 16000, 1), "");
        auto text = handle.get();
        ASSERT_TRUE(text) << text.error().chain();
        EXPECT_EQ(*text, trimmed_script());
    }

}
}
