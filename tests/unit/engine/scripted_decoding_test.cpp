#include "model_fixture.hpp"

#include "engine/whisper.h"
#include "synth_model/synth_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    // Written once per test program and removed when it ends.
    struct ScriptedModelFile {
        std::string path;
        ScriptedModelFile(synth::Kind kind, char const* name)
            : path((std::filesystem::temp_directory_path()
                / ("tessaryn-" + std::string(name) + "-" + std::to_string(getpid()) + ".bin"))
                       .string())
        {
            EXPECT_TRUE(synth::write_model_file(synth::tiny(kind), path));
        }
        ~ScriptedModelFile() { std::remove(path.c_str()); }
    };

    std::string const& scripted_model_path()
    {
        static ScriptedModelFile const file(synth::Kind::Scripted, "scripted");
        return file.path;
    }

    std::string const& resuming_model_path()
    {
        static ScriptedModelFile const file(synth::Kind::Resuming, "resuming");
        return file.path;
    }

    struct ModelDeleter {
        void operator()(whisper_context* c) const { whisper_free(c); }
        void operator()(whisper_state* s) const { whisper_free_state(s); }
    };

    struct Outcome {
        int code;
        std::vector<std::string> segments;
        std::vector<std::pair<int64_t, int64_t>> times;
    };

    Outcome transcribe(std::vector<float> const& samples, int threads, char const* prompt = nullptr,
        std::string const& model_path = scripted_model_path())
    {
        std::unique_ptr<whisper_context, ModelDeleter> ctx(
            whisper_init_from_file_with_params_no_state(model_path.c_str(), whisper_context_default_params()));
        EXPECT_NE(ctx, nullptr);
        std::unique_ptr<whisper_state, ModelDeleter> state(whisper_init_state(ctx.get()));
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.n_threads = threads;
        params.greedy.best_of = 1;
        params.initial_prompt = prompt;
        Outcome run { whisper_full_with_state(
                          ctx.get(), state.get(), params, samples.data(), static_cast<int>(samples.size())),
            {}, {} };
        for (int i = 0; i < whisper_full_n_segments_from_state(state.get()); ++i) {
            run.segments.emplace_back(whisper_full_get_segment_text_from_state(state.get(), i));
            run.times.emplace_back(whisper_full_get_segment_t0_from_state(state.get(), i),
                whisper_full_get_segment_t1_from_state(state.get(), i));
        }
        return run;
    }

    TEST(ScriptedDecoding, DecodesTheScriptAtEveryThreadCount)
    {
        auto samples = noise(16000 * 3);
        for (int threads : { 1, 2, 4, 8 }) {
            Outcome run = transcribe(samples, threads);
            EXPECT_EQ(run.code, 0);
            ASSERT_EQ(run.segments.size(), 1u) << threads << " threads";
            EXPECT_EQ(run.segments[0], synth::scripted_text()) << threads << " threads";
            EXPECT_EQ(run.times[0], std::make_pair(int64_t { 0 }, int64_t { 3000 }));
        }
    }

    TEST(ScriptedDecoding, APromptGoesBeforeTheTranscriptNotIntoIt)
    {
        Outcome run = transcribe(noise(16000), 2, "Tessaryn, alpha, Kubernetes");
        ASSERT_EQ(run.segments.size(), 1u);
        EXPECT_EQ(run.segments[0], synth::scripted_text());
    }

    TEST(ScriptedDecoding, LongClipsAreDecodedWindowByWindow)
    {
        // 35 s: the first window ends at the 30 s timestamp, the second covers the last 5 s.
        Outcome run = transcribe(noise(16000 * 35), 4);
        ASSERT_EQ(run.segments.size(), 2u);
        EXPECT_EQ(run.segments[1], synth::scripted_text());
        EXPECT_EQ(run.times[1].first, 3000);
    }

    TEST(ScriptedDecoding, TextAfterAWindowsLastTimestampComesOutOnce)
    {
        // The first window reads part 0, the timestamps 9.8 s and 10 s, then part 1; it keeps
        // only what comes before 10 s. The window from 10 s, prompted with part 0, reads
        // part 1 and closes at 30 s; the window from 40 s, prompted with both, reads part 2.
        auto parts = synth::resuming_parts();
        Outcome run = transcribe(noise(16000 * 60), 4, nullptr, resuming_model_path());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.segments, (std::vector<std::string> { parts[0], parts[1], parts[2] }));
        EXPECT_EQ(run.times, (std::vector<std::pair<int64_t, int64_t>> { { 0, 980 }, { 1000, 4000 }, { 4000, 6000 } }));
        std::string transcript;
        for (auto const& segment : run.segments)
            transcript += segment;
        size_t at = transcript.find(parts[1]);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(transcript.find(parts[1], at + 1), std::string::npos);
    }

    TEST(ScriptedDecoding, ClipsUnderATenthOfASecondGiveNoSegments)
    {
        for (size_t n : { size_t { 0 }, size_t { 1 }, size_t { 1500 } }) {
            Outcome run = transcribe(noise(n), 2);
            EXPECT_EQ(run.code, 0);
            EXPECT_TRUE(run.segments.empty()) << n;
        }
    }

    TEST(ScriptedDecoding, RejectsWhatItCannotRun)
    {
        std::unique_ptr<whisper_context, ModelDeleter> ctx(whisper_init_from_file_with_params_no_state(
            scripted_model_path().c_str(), whisper_context_default_params()));
        std::unique_ptr<whisper_state, ModelDeleter> state(whisper_init_state(ctx.get()));
        auto params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        float sample = 0.0f;
        EXPECT_EQ(whisper_full_with_state(nullptr, state.get(), params, &sample, 1), WHISPER_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(whisper_full_with_state(ctx.get(), state.get(), params, nullptr, 10), WHISPER_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(whisper_full_with_state(
                      ctx.get(), state.get(), whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH), &sample, 1),
            WHISPER_ERROR_UNSUPPORTED);
        EXPECT_EQ(whisper_full_get_segment_text_from_state(state.get(), 0), nullptr);
        whisper_error error {};
        auto bad = whisper_context_default_params();
        bad.error = &error;
        EXPECT_EQ(whisper_init_from_file_with_params_no_state("/nonexistent.bin", bad), nullptr);
        EXPECT_NE(std::string(error.message).find("cannot open"), std::string::npos);
    }

    TEST(ScriptedDecoding, DefaultParametersAreTheLibrarysGreedyDefaults)
    {
        auto p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        EXPECT_GE(p.n_threads, 1);
        EXPECT_LE(p.n_threads, 4);
        EXPECT_TRUE(p.no_context);
        EXPECT_FALSE(p.no_timestamps);
        EXPECT_TRUE(p.print_progress);
        EXPECT_TRUE(p.print_timestamps);
        EXPECT_STREQ(p.language, "en");
        EXPECT_TRUE(p.suppress_blank);
        EXPECT_EQ(p.greedy.best_of, 5);
        EXPECT_FLOAT_EQ(p.temperature_inc, 0.2f);
        EXPECT_FLOAT_EQ(p.entropy_thold, 2.4f);
        auto c = whisper_context_default_params();
        EXPECT_TRUE(c.use_gpu);
        EXPECT_TRUE(c.flash_attn);
    }

}
}
