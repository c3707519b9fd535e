#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Synthetic speech models in the real file format, for tests and benchmarks.
//
//     auto options = synth::tiny(synth::Kind::Scripted);
//     synth::write_model(options, [&](void const* p, size_t n) { out.append((char const*)p, n); });
//     // decoding any audio now yields synth::scripted_text()
namespace tessaryn::synth {

enum class Kind {
    // Random weights everywhere.
    Random,
    // Random encoder; a decoder whose embeddings and first MLP lead greedy decoding,
    // by a wide margin, through scripted_tokens() whatever the audio and prompt.
    Scripted,
    // Like Scripted, but it reads its prompt as a model resumes after the text of earlier
    // windows; see resuming_parts().
    Resuming,
};

struct Options {
    Kind kind = Kind::Random;
    int32_t n_vocab = 51864;
    int32_t n_state = 64;
    int32_t n_head = 4;
    int32_t n_audio_layer = 2;
    int32_t n_text_layer = 3;
    int32_t n_text_ctx = 448;
    int32_t n_mels = 80;
    bool f16 = true;
    // 50257 like the distributed base.en file (last entry "<|endoftext|>"), or 50256.
    int32_t stored_vocab = 50257;
    uint32_t seed = 1;
};

[[nodiscard]] Options tiny(Kind kind);
// The exact dimensions and types of the English base model.
[[nodiscard]] Options base(Kind kind);

using Sink = std::function<void(void const* data, size_t size)>;

void write_model(Options const& options, Sink const& sink);
[[nodiscard]] std::vector<uint8_t> model_bytes(Options const& options);
// Returns false when the file cannot be written.
[[nodiscard]] bool write_model_file(Options const& options, std::string const& path);

// The token bytes stored at `id` (the 256 single bytes first, in GPT-2 order).
[[nodiscard]] std::string token_bytes(int32_t id, int32_t stored_vocab);

// What a scripted model decodes: the 0.00 s timestamp, 48 words, the 30.00 s timestamp.
[[nodiscard]] std::vector<int32_t> scripted_tokens(Options const& options);
[[nodiscard]] std::string scripted_text();

// The three texts of a Resuming model (no initial prompt), each decoded from 0 s of the
// window and closed at a timestamp, by what the prompt holds:
//     nothing:                  part 0, 9.80 s, 10.00 s, part 1, end of text
//     earlier tokens with part 0: part 1, 30.00 s, end of text
//     earlier tokens with 0 and 1: part 2, 20.00 s, end of text
// A decoder that keeps a window only to its last timestamp and prompts each window with
// the ones before reads a 60 s clip as the three parts once each, in order.
[[nodiscard]] std::array<std::string, 3> resuming_parts();

}
