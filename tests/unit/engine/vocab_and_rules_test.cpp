#include "engine/logit_filter.hpp"
#include "engine/mel.hpp"
#include "engine/thread_pool.hpp"
#include "engine/vocab.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tessaryn::engine::test {
namespace {

    std::vector<std::string> pieces(std::string_view text)
    {
        std::vector<std::string> out;
        for (auto piece : split_gpt2(text))
            out.emplace_back(piece);
        return out;
    }

    TEST(Vocab, SplitsLikeTheGpt2PatternWithAsciiClasses)
    {
        struct Case {
            char const* text;
            std::vector<std::string> want;
        };
        for (auto const& c : std::vector<Case> {
                 { "Hello world", { "Hello", " world" } },
                 { "it's we'll", { "it", "'s", " we", "'ll" } },
                 { "abc123 4.5", { "abc", "123", " 4", ".", "5" } },
                 { "a  b", { "a", " ", " b" } },
                 { "end  ", { "end", "  " } },
                 { " Tessaryn, hi!", { " Tessaryn", ",", " hi", "!" } },
                 { "caf\xc3\xa9", { "caf", "\xc3\xa9" } },
             })
            EXPECT_EQ(pieces(c.text), c.want) << c.text;
    }

    TEST(Vocab, MatchesTheLongestStoredPrefixAndSkipsUnknownBytes)
    {
        std::vector<std::string> stored;
        for (int b = 0; b < 256; ++b)
            stored.emplace_back(1, static_cast<char>(b));
        stored.resize(50256);
        stored[300] = " Tess";
        stored[301] = " Te";
        stored[302] = "aryn";
        stored[303] = "ar";
        stored[0] = "\x7f-not-a-byte"; // byte 0x00 no longer has a token
        Vocab vocab(stored, 51864);
        EXPECT_EQ(vocab.tokenize(" Tessaryn"), (std::vector<Token> { 300, 302 }));
        EXPECT_EQ(vocab.tokenize(" Tearyn"), (std::vector<Token> { 301, 302 }));
        EXPECT_EQ(vocab.tokenize(std::string("a\0b", 3)), (std::vector<Token> { 'a', 'b' }));
        EXPECT_EQ(vocab.text(50256), "[_EOT_]");
        stored[304] = " Te"; // a later duplicate takes the bytes over
        EXPECT_EQ(Vocab(stored, 51864).tokenize(" Tearyn"), (std::vector<Token> { 304, 302 }));
    }

    TEST(Vocab, SpecialTokensMoveForMultilingualModels)
    {
        std::vector<std::string> stored(256);
        struct Case {
            int32_t n_vocab;
            Token eot, sot, translate, nosp, timestamp_begin;
            int languages;
        };
        for (auto c : { Case { 51864, 50256, 50257, 50357, 50361, 50363, 99 },
                 Case { 51865, 50257, 50258, 50358, 50362, 50364, 99 },
                 Case { 51866, 50257, 50258, 50359, 50363, 50365, 100 } }) {
            Vocab vocab(stored, c.n_vocab);
            auto const& sp = vocab.special();
            EXPECT_EQ(sp.eot, c.eot) << c.n_vocab;
            EXPECT_EQ(sp.sot, c.sot) << c.n_vocab;
            EXPECT_EQ(sp.translate, c.translate) << c.n_vocab;
            EXPECT_EQ(sp.nosp, c.nosp) << c.n_vocab;
            EXPECT_EQ(sp.timestamp_begin, c.timestamp_begin) << c.n_vocab;
            EXPECT_EQ(sp.n_languages, c.languages) << c.n_vocab;
            EXPECT_EQ(vocab.size(), c.n_vocab);
        }
    }

    class LogitRules : public ::testing::Test {
    protected:
        LogitRules()
        {
            std::vector<std::string> stored;
            for (int b = 0; b < 256; ++b)
                stored.emplace_back(1, static_cast<char>(b));
            stored.resize(50257);
            m_vocab = Vocab(stored, 51864);
        }

        // Flat logits with optional boosts; returns the filtered log-probabilities.
        std::vector<float> filter(std::vector<Token> const& tokens, std::vector<std::pair<Token, float>> boosts = {},
            FilterOptions options = {})
        {
            std::vector<float> logits(51864, 0.0f);
            for (auto [id, value] : boosts)
                logits[static_cast<size_t>(id)] = value;
            return filter_logits(logits, tokens, m_vocab, options);
        }

        static bool allowed(std::vector<float> const& logprobs, Token id) { return std::isfinite(logprobs[id]); }

        static constexpr Token EOT = 50256, BEGIN = 50363, TEXT = 1000;
        Vocab m_vocab;
    };

    TEST_F(LogitRules, FirstStepBansEndBlankAndLateTimestamps)
    {
        auto p = filter({});
        EXPECT_FALSE(allowed(p, EOT));
        EXPECT_FALSE(allowed(p, 220));
        EXPECT_TRUE(allowed(p, BEGIN + 50));
        EXPECT_FALSE(allowed(p, BEGIN + 51));
        for (Token special : { 50257, 50258, 50300, 50357, 50358, 50359, 50360, 50361, 50362 })
            EXPECT_FALSE(allowed(p, special)) << special;
        EXPECT_TRUE(allowed(filter({ TEXT }, { { EOT, 10.0f } }), EOT));
    }

    TEST_F(LogitRules, TimestampsComeInPairsAndNeverGoBack)
    {
        // A lone opening timestamp must be followed by text.
        auto after_open = filter({ BEGIN + 10 });
        EXPECT_FALSE(allowed(after_open, BEGIN + 20));
        EXPECT_TRUE(allowed(after_open, TEXT));
        // Text then a timestamp: the next is a timestamp (not earlier) or the end.
        auto after_close = filter({ BEGIN, TEXT, BEGIN + 100 }, { { EOT, 10.0f } });
        EXPECT_FALSE(allowed(after_close, TEXT));
        EXPECT_TRUE(allowed(after_close, EOT));
        EXPECT_FALSE(allowed(after_close, BEGIN + 99));
        EXPECT_TRUE(allowed(after_close, BEGIN + 100));
        // A closed pair: text again, timestamps from the last one on.
        auto after_pair = filter({ BEGIN, TEXT, BEGIN + 100, BEGIN + 100 }, { { TEXT, 10.0f } });
        EXPECT_TRUE(allowed(after_pair, TEXT));
        EXPECT_FALSE(allowed(after_pair, BEGIN + 150));
    }

    // Spreading the softmax over a pool must not change a single bit.
    TEST_F(LogitRules, APoolGivesTheSameLogProbabilities)
    {
        std::vector<float> logits(51864);
        for (size_t i = 0; i < logits.size(); ++i)
            logits[i] = std::sin(static_cast<float>(i) * 0.37f) * 8.0f;
        for (std::vector<Token> tokens : { std::vector<Token> {}, std::vector<Token> { BEGIN, TEXT } }) {
            auto alone = logits;
            auto spread = logits;
            ThreadPool pool(3);
            auto want = filter_logits(alone, tokens, m_vocab, {});
            auto got = filter_logits(spread, tokens, m_vocab, {}, &pool);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << i;
        }
    }

    // The sum goes by chunks: within a few ulp of one in-order chain, suppressed tokens
    // adding nothing, and the same bits whatever the threads (lengths around a chunk's
    // edge included).
    TEST(SumOfExponentials, MatchesTheInOrderSumAndNeverTheThreads)
    {
        ThreadPool three(3);
        ThreadPool four(4);
        for (size_t n : { size_t { 1 }, size_t { 2047 }, size_t { 2048 }, size_t { 2049 }, size_t { 51864 } }) {
            std::vector<float> x(n);
            for (size_t i = 0; i < n; ++i)
                x[i] = i % 97 == 5 ? -std::numeric_limits<float>::infinity() : std::cos(static_cast<float>(i)) * 6.0f;
            float max = *std::max_element(x.begin(), x.end());
            double in_order = 0.0;
            for (float v : x)
                in_order += std::isinf(v) ? 0.0 : std::exp(static_cast<double>(v - max));
            double alone = sum_of_exponentials(x, max, nullptr);
            EXPECT_NEAR(alone, in_order, in_order * 1e-13) << n;
            EXPECT_EQ(std::bit_cast<uint64_t>(sum_of_exponentials(x, max, &three)), std::bit_cast<uint64_t>(alone))
                << n;
            EXPECT_EQ(std::bit_cast<uint64_t>(sum_of_exponentials(x, max, &four)), std::bit_cast<uint64_t>(alone)) << n;
        }
    }

    TEST_F(LogitRules, TimestampMassForcesATimestamp)
    {
        // No single timestamp beats the best text token, but together they do.
        auto p = filter({ BEGIN, TEXT }, { { TEXT + 1, 4.0f } });
        for (Token t = BEGIN; t <= BEGIN + 1500; t += 100)
            ASSERT_TRUE(allowed(p, t));
        EXPECT_FALSE(allowed(p, TEXT + 1));
        auto q = filter({ BEGIN, TEXT }, { { TEXT + 1, 12.0f } });
        EXPECT_TRUE(allowed(q, TEXT + 1));
        auto none = filter({ BEGIN, TEXT }, { { TEXT + 1, 4.0f } }, FilterOptions { 0.0f, true, true, 50 });
        EXPECT_TRUE(allowed(none, TEXT + 1));
        EXPECT_FALSE(allowed(none, BEGIN + 5));
    }

    TEST(LogMel, FrameCountAndPaddingFollowTheClipLength)
    {
        std::vector<float> filters(80 * 201, 0.0f);
        for (int m = 0; m < 80; ++m)
            filters[static_cast<size_t>(m) * 201 + 2 * m + 1] = 1.0f;
        ThreadPool pool(2);
        for (size_t n : { size_t { 0 }, size_t { 1 }, size_t { 159 }, size_t { 160 }, size_t { 16000 } }) {
            std::vector<float> samples(n, 0.1f);
            auto mel = compute_log_mel(samples, filters, 80, pool);
            EXPECT_EQ(mel.n_frames, static_cast<int>((n + 480000) / 160)) << n;
            EXPECT_EQ(mel.data.size(), static_cast<size_t>(mel.n_frames) * 80);
            float max = *std::max_element(mel.data.begin(), mel.data.end());
            EXPECT_FLOAT_EQ(mel.at(0, mel.n_frames - 1), mel.padding_value) << n;
            EXPECT_FLOAT_EQ(mel.at(0, mel.n_frames + 5), mel.padding_value) << n;
            EXPECT_GE(mel.padding_value, max - 2.0f - 1e-6f) << n; // clamped to 8 below the maximum, over 4
        }
    }

}
}
