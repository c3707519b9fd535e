#include "transcribe_command.hpp"

#include "core/audio/wav_decoder.hpp"
#include "engine/timings.hpp"
#include "engine/whisper.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace tessaryn::dev {

namespace {

    struct Arguments {
        std::string model;
        std::string wav;
        std::string prompt;
        std::optional<int> threads;
    };

    std::optional<Arguments> parse(std::vector<std::string> const& args)
    {
        Arguments parsed;
        std::vector<std::string> positional;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--prompt" && i + 1 < args.size()) {
                parsed.prompt = args[++i];
            } else if (args[i] == "--threads" && i + 1 < args.size()) {
                int n = 0;
                auto const& text = args[++i];
                auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
                if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 256)
                    return std::nullopt;
                parsed.threads = n;
            } else if (args[i].starts_with("--")) {
                return std::nullopt;
            } else {
                positional.push_back(args[i]);
            }
        }
        if (positional.size() != 2)
            return std::nullopt;
        parsed.model = positional[0];
        parsed.wav = positional[1];
        return parsed;
    }

    void print_result(nlohmann::json const& line)
    {
        std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    }

    int report_error(std::string const& message)
    {
        print_result({ { "error", message } });
        return 0;
    }

    std::optional<std::string> read_file(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    double seconds_since(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

}

int run_transcribe_command(std::vector<std::string> const& args)
{
    auto parsed = parse(args);
    if (!parsed) {
        std::fprintf(
            stderr, "usage: tessaryn-dev transcribe <model.bin> <file.wav> [--prompt <text>] [--threads <n>]\n");
        return 2;
    }
    auto wav = read_file(parsed->wav);
    if (!wav)
        return report_error("Cannot read " + parsed->wav);
    auto decoded = decode_wav_samples(*wav);
    if (!decoded)
        return report_error(decoded.error().chain());
    std::vector<float> samples = std::move(decoded->samples);
    if (decoded->channels != 1)
        samples = mix_to_mono(samples, decoded->channels);
    if (decoded->sample_rate != WHISPER_SAMPLE_RATE)
        samples = resample_linear(samples, decoded->sample_rate);

    auto started = std::chrono::steady_clock::now();
    whisper_error error {};
    whisper_context_params context_params = whisper_context_default_params();
    context_params.flash_attn = false;
    context_params.error = &error;
    std::unique_ptr<whisper_context, void (*)(whisper_context*)> ctx(
        whisper_init_from_file_with_params_no_state(parsed->model.c_str(), context_params), whisper_free);
    if (!ctx)
        return report_error(std::string("Failed to load Whisper model: ") + error.message);
    std::unique_ptr<whisper_state, void (*)(whisper_state*)> state(whisper_init_state(ctx.get()), whisper_free_state);
    if (!state)
        return report_error("Failed to create Whisper state");
    double load_s = seconds_since(started);

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    params.initial_prompt = parsed->prompt.c_str();
    params.print_progress = params.print_timestamps = false;
    if (parsed->threads)
        params.n_threads = *parsed->threads;
    auto run_started = std::chrono::steady_clock::now();
    int code
        = whisper_full_with_state(ctx.get(), state.get(), params, samples.data(), static_cast<int>(samples.size()));
    double run_s = seconds_since(run_started);
    if (code != 0)
        return report_error("Local Whisper inference failed: error code " + std::to_string(code));
    std::string text;
    for (int i = 0; i < whisper_full_n_segments_from_state(state.get()); ++i)
        text += whisper_full_get_segment_text_from_state(state.get(), i);
    print_result({ { "text", text } });

    auto const& t = engine::timings_of(state.get());
    std::fprintf(stderr,
        "load %.3f s, run %.3f s (mel %.1f ms, encoder %.1f ms, decoder %.1f ms over %d tokens: %.2f ms/token), "
        "%d threads\n",
        load_s, run_s, t.mel_ms, t.encode_ms, t.decode_ms, t.n_decoded, t.n_decoded ? t.decode_ms / t.n_decoded : 0.0,
        params.n_threads);
    return 0;
}

}
