// The single-token step has its own pass: it must compute what the pass over a short
// prompt computes, to the bit, or a transcript would depend on how its tokens arrived.
#include "kernel_fixture.hpp"
#include "model_fixture.hpp"

#include "engine/decoder.hpp"
#include "engine/decoder_parts.hpp"
#include "engine/encoder.hpp"
#include "engine/mel.hpp"
#include "engine/thread_pool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    std::vector<float> logits_after(
        Model const& model, DecoderState& decoder, ThreadPool& pool, std::vector<std::vector<Token>> const& passes)
    {
        decoder.n_past = 0;
        for (auto const& tokens : passes)
            decode(pool, model, tokens, decoder);
        return { decoder.logits.begin(), decoder.logits.end() };
    }

    TEST(DecoderStep, TokensOneByOneGiveWhatAPromptGives)
    {
        auto model = load_bytes(tiny_random_bytes());
        ASSERT_TRUE(model) << model.error();
        for (int threads : { 1, 3 }) {
            ThreadPool pool(threads);
            MelSpectrogram mel = compute_log_mel(noise(16000 * 2), model->mel_filters, model->hparams.n_mels, pool);
            EncoderScratch encoder = make_encoder_scratch(*model, nullptr);
            encode(pool, *model, mel, 0, encoder);
            DecoderState decoder = make_decoder_state(*model);
            compute_cross_cache(pool, *model, encoder.output, encoder.hidden, decoder);
            // Up to four tokens a pass go through the same row products as a step.
            std::vector<Token> const prompt { 50257, 50363, 300, 1000 };
            auto together = logits_after(*model, decoder, pool, { prompt });
            auto one_by_one = logits_after(*model, decoder, pool, { { 50257 }, { 50363 }, { 300 }, { 1000 } });
            auto after_two = logits_after(*model, decoder, pool, { { 50257, 50363 }, { 300 }, { 1000 } });
            EXPECT_EQ(one_by_one, together) << threads << " threads";
            EXPECT_EQ(after_two, together) << threads << " threads";
            EXPECT_EQ(decoder.n_past, 4);
        }
    }

    // A longer prompt meets the audio as one product over its queries per head; each
    // query's result stays within rounding of the step's own, one query at a time.
    TEST(DecoderStep, APromptsCrossAttentionMatchesTheStepsWithinRounding)
    {
        auto model = load_bytes(tiny_random_bytes());
        ASSERT_TRUE(model) << model.error();
        ThreadPool pool(2);
        MelSpectrogram mel = compute_log_mel(noise(16000 * 2), model->mel_filters, model->hparams.n_mels, pool);
        EncoderScratch encoder = make_encoder_scratch(*model, nullptr);
        encode(pool, *model, mel, 0, encoder);
        DecoderState decoder = make_decoder_state(*model);
        compute_cross_cache(pool, *model, encoder.output, encoder.hidden, decoder);
        DecoderDims d = decoder_dims(*model);
        size_t const n = 53; // past one block of queries
        auto q = values(n * d.state, 61);
        for (float& v : q)
            v *= 4.0f / std::sqrt(static_cast<float>(d.head_dim));
        auto const& cache = decoder.layers.back();
        std::vector<float> together(n * d.state), scores(d.audio_ctx), one(d.head_dim);
        for (size_t head = 0; head < d.n_head; ++head) {
            attend_cross_rows(d, q.data(), n, cache, head, together.data());
            for (size_t i = 0; i < n; ++i) {
                attend_cross(d, q.data() + i * d.state + head * d.head_dim, cache, head, scores.data(), one.data());
                for (size_t c = 0; c < d.head_dim; ++c)
                    ASSERT_NEAR(
                        together[i * d.state + head * d.head_dim + c], one[c], 1e-5f * (1.0f + std::abs(one[c])))
                        << "head " << head << ", query " << i << ", " << c;
            }
        }
    }

}
}
