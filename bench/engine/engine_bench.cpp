// Loads the model and transcribes the clip `runs` times, each time from scratch as a
// dictation does, and prints one line per run plus the process's peak resident memory.
// A gap between runs (in ms) lets the memory a run gave back leave the process's reach
// as it does between dictations (a virtual machine's host may reclaim it). A prompt is
// given as a dictation gives its vocabulary prompt:
//
//     engine_bench base.bin clip.wav 4 3 0 "Tessaryn is a Mac dictation app."
//
// Each run's encoder is set against the machine's f32 multiply-add peak over the threads
// it ran on (the clock measured here), and its decoder against the bytes a step reads;
// the machine's own streaming read rate and the thread pool's cost of one parallel loop
// follow at the end.
#include "core/audio/wav_decoder.hpp"
#include "engine/kernels.hpp"
#include "engine/stage_times.hpp"
#include "engine/timings.hpp"
#include "engine/whisper.h"
#include "machine.hpp"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "  encoder per window: convolutions 12.3 ms, ..." over the stages [first, end).
void print_stages(char const* heading, tessaryn::engine::StageTimes const& times, tessaryn::engine::Stage first,
    tessaryn::engine::Stage end, double per)
{
    using tessaryn::engine::Stage;
    using tessaryn::engine::StageTimes;
    if (per <= 0)
        return;
    std::printf("  %s:", heading);
    for (auto i = static_cast<size_t>(first); i < static_cast<size_t>(end); ++i)
        std::printf(
            "%s %s %.2f ms", i == static_cast<size_t>(first) ? "" : ",", StageTimes::name(Stage(i)), times.ms[i] / per);
    std::printf("\n");
}

struct RunFigures {
    bool ok = false;
    double bytes_per_step = 0;
};

RunFigures run_once(char const* model, std::vector<float> const& samples, int threads, char const* prompt,
    tessaryn::bench::Peak const& peak)
{
    auto started = Clock::now();
    whisper_context* ctx = whisper_init_from_file_with_params_no_state(model, whisper_context_default_params());
    if (!ctx) {
        std::fprintf(stderr, "cannot load %s\n", model);
        return {};
    }
    auto state_started = Clock::now();
    whisper_state* state = whisper_init_state(ctx);
    double state_ms = ms_since(state_started);
    double load_ms = ms_since(started);
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    params.n_threads = threads;
    params.initial_prompt = prompt;
    int code = whisper_full_with_state(ctx, state, params, samples.data(), static_cast<int>(samples.size()));
    auto const& t = tessaryn::engine::timings_of(state);
    double gflops = t.encode_ms > 0 ? t.encode_flops / t.encode_ms / 1e6 : 0.0;
    double per_token = t.n_decoded ? t.decode_ms / t.n_decoded : 0.0;
    std::printf(
        "threads %d  wall %.3f s  load %.0f ms (state %.0f ms)  mel %.1f ms  encoder %.1f ms (%d windows, first "
        "%.1f ms; %.0f GFLOP/s, %.0f%% of peak)  decode %.2f ms/token (%d tokens, %.1f GB/s)  segments %d%s\n",
        threads, ms_since(started) / 1000.0, load_ms, state_ms, t.mel_ms, t.encode_ms, t.n_windows, t.first_encode_ms,
        gflops, peak.gflops() > 0 ? 100.0 * gflops / peak.gflops() : 0.0, per_token, t.n_decoded,
        t.decode_ms > 0 ? t.decode_bytes / t.decode_ms / 1e6 : 0.0, whisper_full_n_segments_from_state(state),
        code == 0 ? "" : "  FAILED");
    using tessaryn::engine::Stage;
    print_stages("encoder per window", t.stages, Stage::Convolutions, Stage::SelfAttention, t.n_windows);
    print_stages("decoder per token", t.stages, Stage::SelfAttention, Stage::Count, t.n_decoded);
    if (t.n_decoded)
        std::printf("  decoder besides its steps: prompt passes %.1f ms, logit filtering %.2f ms per token\n",
            t.prompt_ms, t.filter_ms / t.n_decoded);
    RunFigures figures { code == 0, t.n_decoded ? t.decode_bytes / t.n_decoded : 0.0 };
    auto freeing = Clock::now();
    whisper_free_state(state);
    double free_state_ms = ms_since(freeing);
    freeing = Clock::now();
    whisper_free(ctx);
    std::printf("  release: state %.1f ms, model %.1f ms\n", free_state_ms, ms_since(freeing));
    return figures;
}

}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_bench <model.bin> <file.wav> [threads] [runs] [gap_ms] [prompt]\n");
        return 2;
    }
    int threads = argc > 3 ? std::atoi(argv[3]) : 4;
    int runs = argc > 4 ? std::atoi(argv[4]) : 3;
    int gap_ms = argc > 5 ? std::atoi(argv[5]) : 0;
    char const* prompt = argc > 6 ? argv[6] : nullptr;
    std::ifstream in(argv[2], std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), {});
    auto audio = tessaryn::decode_wav_samples(wav);
    if (!audio) {
        std::fprintf(stderr, "%s\n", audio.error().chain().c_str());
        return 1;
    }
    auto samples = tessaryn::mix_to_mono(audio->samples, audio->channels);
    if (audio->sample_rate != 16000)
        samples = tessaryn::resample_linear(samples, audio->sample_rate);
    auto peak = tessaryn::bench::measure_peak(threads, tessaryn::engine::kernels::active().name);
    auto pool = tessaryn::bench::measure_pool(threads);
    bool ok = true;
    RunFigures last;
    for (int i = 0; i < runs; ++i) {
        if (i > 0 && gap_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
        last = run_once(argv[1], samples, threads, prompt, peak);
        ok = last.ok && ok;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("machine: %s kernels, %s\n", tessaryn::engine::kernels::active().name, peak.describe().c_str());
    if (last.bytes_per_step > 0)
        std::printf("machine: a decoder step reads %.1f MB; %d threads stream that many bytes at %.1f GB/s\n",
            last.bytes_per_step / 1e6, threads, tessaryn::bench::measure_read_bandwidth(threads, last.bytes_per_step));
    std::printf("machine: the thread pool has all %d threads on a parallel loop %.1f us after it starts, back to back; "
                "%.1f us once its workers slept\n",
        threads, pool.back_to_back_us, pool.after_sleep_us);
    return ok ? 0 : 1;
}
