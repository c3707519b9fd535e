// Whole clips through the engine's C interface and through the reference decoder.
#include "engine/model_loader.hpp"
#include "engine/whisper.h"
#include "model_fixture.hpp"
#include "reference_decoder.hpp"
#include "synth_model/synth_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    constexpr int THREADS = 2;

    // A synthetic model as a file for the engine and loaded for the reference; removed when
    // the test program ends.
    struct ModelOnDisk {
        std::string path;
        Model model;

        explicit ModelOnDisk(synth::Kind kind)
            : path((std::filesystem::temp_directory_path()
                / ("tessaryn-window-" + std::to_string(static_cast<int>(kind)) + "-" + std::to_string(getpid())
                    + ".bin"))
                       .string())
        {
            EXPECT_TRUE(synth::write_model_file(synth::tiny(kind), path));
            auto loaded = load_model_file(path.c_str());
            EXPECT_TRUE(loaded) << loaded.error();
            if (loaded)
                model = std::move(*loaded);
        }
        ~ModelOnDisk() { std::remove(path.c_str()); }
    };

    ModelOnDisk const& model_on_disk(synth::Kind kind)
    {
        static std::map<synth::Kind, std::unique_ptr<ModelOnDisk>> models;
        auto& slot = models[kind];
        if (!slot)
            slot = std::make_unique<ModelOnDisk>(kind);
        return *slot;
    }

    std::string describe(int64_t t0, int64_t t1, std::string const& text)
    {
        return "[" + std::to_string(t0) + " " + std::to_string(t1) + "]" + text;
    }

    struct Scenario {
        char const* name;
        synth::Kind kind;
        int seconds;
        float temperature_inc; // 0: no fallback
        char const* prompt = nullptr;
    };

    // Every test compares the engine with the reference on its scenarios, checks in the
    // reference's trace that the behaviour it names took place, and shows that the reference
    // making the matching fault would disagree with the engine.
    //
    // The random model fails every attempt on noise; with fallback in steps of 0.4 (fewer
    // attempts than 0.2, to keep the test quick) each window samples at 0.4, with the
    // context, and at 0.8, without it, and the first window ends in text after a timestamp.
    // The resuming model's windows differ only by what their prompt holds.
    Scenario const RANDOM_GREEDY { "random, no fallback", synth::Kind::Random, 35, 0.0f };
    Scenario const RANDOM_GREEDY_PROMPT { "random, no fallback, prompt", synth::Kind::Random, 35, 0.0f,
        "Tessaryn, Kubernetes, alpha" };
    Scenario const RANDOM_FALLBACK { "random, fallback", synth::Kind::Random, 35, 0.4f };
    Scenario const RESUMING_GREEDY { "resuming, no fallback", synth::Kind::Resuming, 60, 0.0f };
    Scenario const RESUMING_FALLBACK { "resuming, fallback", synth::Kind::Resuming, 60, 0.2f };

    std::vector<std::string> engine_segments(Scenario const& s)
    {
        auto samples = noise(static_cast<size_t>(s.seconds) * 16000);
        whisper_context* ctx = whisper_init_from_file_with_params_no_state(
            model_on_disk(s.kind).path.c_str(), whisper_context_default_params());
        whisper_state* state = whisper_init_state(ctx);
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.n_threads = THREADS;
        params.greedy.best_of = 1;
        params.temperature_inc = s.temperature_inc;
        params.initial_prompt = s.prompt;
        EXPECT_EQ(whisper_full_with_state(ctx, state, params, samples.data(), static_cast<int>(samples.size())), 0);
        std::vector<std::string> out;
        for (int i = 0; i < whisper_full_n_segments_from_state(state); ++i)
            out.push_back(describe(whisper_full_get_segment_t0_from_state(state, i),
                whisper_full_get_segment_t1_from_state(state, i), whisper_full_get_segment_text_from_state(state, i)));
        whisper_free_state(state);
        whisper_free(ctx);
        return out;
    }

    ReferenceRun reference_run(Scenario const& s, ReferenceFaults faults = {})
    {
        ModelOnDisk const& m = model_on_disk(s.kind);
        ReferenceSettings settings;
        settings.n_threads = THREADS;
        settings.temperature_inc = s.temperature_inc;
        if (s.prompt)
            settings.initial_prompt = m.model.vocab.tokenize(s.prompt);
        settings.faults = faults;
        return reference_transcribe(m.model, noise(static_cast<size_t>(s.seconds) * 16000), settings);
    }

    std::vector<std::string> segments_of(ReferenceRun const& run)
    {
        std::vector<std::string> out;
        for (auto const& segment : run.segments)
            out.push_back(describe(segment.t0, segment.t1, segment.text));
        return out;
    }

    // Each scenario's runs, made once per test program.
    struct Runs {
        std::vector<std::string> engine;
        ReferenceRun reference;
    };

    Runs const& runs_of(Scenario const& s)
    {
        static std::map<std::string, Runs> memo;
        auto it = memo.find(s.name);
        if (it == memo.end())
            it = memo.emplace(s.name, Runs { engine_segments(s), reference_run(s) }).first;
        return it->second;
    }

    TEST(WindowDecoding, TokensAfterTheLastTimestampAreDecodedAgainInTheNextWindow)
    {
        for (Scenario const* s : { &RANDOM_FALLBACK, &RESUMING_GREEDY }) {
            Runs const& runs = runs_of(*s);
            auto const& windows = runs.reference.windows;
            auto cut = std::find_if(
                windows.begin(), windows.end(), [](auto const& w) { return w.n_kept < w.tokens.size(); });
            ASSERT_NE(cut, windows.end()) << s->name << ": no window ends in text after a timestamp";
            ASSERT_NE(cut + 1, windows.end()) << s->name;
            Token last_kept = cut->tokens[cut->n_kept - 1];
            EXPECT_EQ((cut + 1)->seek,
                cut->seek + 2 * (last_kept - model_on_disk(s->kind).model.vocab.special().timestamp_begin))
                << s->name;
            EXPECT_EQ(runs.engine, segments_of(runs.reference)) << s->name;
        }
        // The fault this guards against: keeping the text and seeking back before it as well.
        Runs const& resuming = runs_of(RESUMING_GREEDY);
        EXPECT_NE(
            resuming.engine, segments_of(reference_run(RESUMING_GREEDY, { .keep_text_after_last_timestamp = true })));
    }

    TEST(WindowDecoding, WindowsBelowHalfTemperaturePromptWithTheWindowsBefore)
    {
        for (Scenario const* s : { &RANDOM_GREEDY, &RANDOM_GREEDY_PROMPT, &RESUMING_FALLBACK }) {
            Runs const& runs = runs_of(*s);
            Vocab const& vocab = model_on_disk(s->kind).model.vocab;
            SpecialTokens const& sp = vocab.special();
            auto const& windows = runs.reference.windows;
            ASSERT_GE(windows.size(), 2u) << s->name;
            int prompted = 0;
            for (auto const& attempt : runs.reference.attempts) {
                if (attempt.temperature >= 0.5f) {
                    EXPECT_EQ(attempt.prompt, std::vector<Token> { sp.sot }) << s->name;
                    continue;
                }
                auto before = std::find_if(
                    windows.rbegin(), windows.rend(), [&](auto const& w) { return w.seek < attempt.seek; });
                if (before == windows.rend()) {
                    // The call starts with the initial prompt alone.
                    std::vector<Token> first { sp.sot };
                    if (s->prompt) {
                        first = vocab.tokenize(s->prompt);
                        first.insert(first.begin(), sp.prev);
                        first.push_back(sp.sot);
                    }
                    EXPECT_EQ(attempt.prompt, first) << s->name;
                    continue;
                }
                // [prev] ... the window before's kept tokens, [sot]
                std::vector<Token> tail(
                    before->tokens.begin(), before->tokens.begin() + static_cast<long>(before->n_kept));
                tail.push_back(sp.sot);
                ASSERT_GT(attempt.prompt.size(), tail.size()) << s->name;
                EXPECT_EQ(attempt.prompt.front(), sp.prev) << s->name;
                EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), attempt.prompt.rbegin())) << s->name;
                ++prompted;
            }
            EXPECT_GT(prompted, 0) << s->name;
            EXPECT_EQ(runs.engine, segments_of(runs.reference)) << s->name;
        }
        // Without the context the transcripts change (the random model with a prompt falls
        // into the same loop either way, so it cannot show this).
        for (Scenario const* s : { &RANDOM_GREEDY, &RESUMING_FALLBACK })
            EXPECT_NE(runs_of(*s).engine, segments_of(reference_run(*s, { .no_context_between_windows = true })))
                << s->name;
    }

    TEST(WindowDecoding, FallbackDrawsContinueFromOneGenerator)
    {
        Runs const& runs = runs_of(RANDOM_FALLBACK);
        int sampled_windows = 0;
        for (auto const& window : runs.reference.windows)
            sampled_windows += std::any_of(runs.reference.attempts.begin(), runs.reference.attempts.end(),
                [&](auto const& a) { return a.seek == window.seek && a.temperature > 0.0f; });
        EXPECT_GE(sampled_windows, 2);
        EXPECT_EQ(runs.engine, segments_of(runs.reference));
        EXPECT_NE(runs.engine, segments_of(reference_run(RANDOM_FALLBACK, { .fresh_generator_per_attempt = true })));
    }

    TEST(WindowDecoding, AWindowOpeningWithTextStartsAtItsLikeliestTimestamp)
    {
        Runs const& runs = runs_of(RANDOM_GREEDY);
        ASSERT_FALSE(runs.reference.windows.empty());
        ASSERT_LT(runs.reference.windows[0].tokens[0], 50256) << "the first window opens with text";
        ASSERT_FALSE(runs.reference.segments.empty());
        EXPECT_GT(runs.reference.segments[0].t0, 0);
        EXPECT_EQ(runs.engine, segments_of(runs.reference));
        EXPECT_NE(runs.engine, segments_of(reference_run(RANDOM_GREEDY, { .text_first_window_starts_at_seek = true })));
    }

}
}
