#include "core/transcription/transcription.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/unicode/utf8.hpp"
#include "core/audio/wav_decoder.hpp"
#include "engine/whisper.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::TRANSCRIPTION_LOCAL;
    constexpr uint32_t WHISPER_RATE = 16000;

    struct ContextDeleter {
        void operator()(whisper_context* ctx) const { whisper_free(ctx); }
    };

    struct StateDeleter {
        void operator()(whisper_state* state) const { whisper_free_state(state); }
    };

    using ContextPtr = std::unique_ptr<whisper_context, ContextDeleter>;
    using StatePtr = std::unique_ptr<whisper_state, StateDeleter>;

    Result<std::vector<float>> samples_at_16k(std::string const& wav)
    {
        TRY_ASSIGN(decoded, decode_wav_samples(wav));
        std::vector<float> samples = std::move(decoded.samples);
        if (decoded.channels != 1)
            samples = mix_to_mono(samples, decoded.channels);
        if (decoded.sample_rate != WHISPER_RATE)
            samples = resample_linear(samples, decoded.sample_rate);
        return samples;
    }

    Result<ContextPtr> load_context(std::string const& path)
    {
        if (path.find('\0') != std::string::npos)
            return fail("Failed to load Whisper model", Error("model path contains a NUL byte"));
        whisper_error error {};
        whisper_context_params params = whisper_context_default_params();
        params.flash_attn = false;
        params.error = &error;
        ContextPtr ctx(whisper_init_from_file_with_params_no_state(path.c_str(), params));
        if (!ctx)
            return fail("Failed to load Whisper model", Error(error.message));
        return ctx;
    }

    whisper_full_params full_params(std::string const& prompt)
    {
        whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        params.greedy.best_of = 1;
        params.language = "en";
        params.detect_language = false;
        params.initial_prompt = prompt.c_str();
        params.print_special = false;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        return params;
    }

    Result<std::string> joined_segments(whisper_state* state)
    {
        std::string text;
        int n = whisper_full_n_segments_from_state(state);
        for (int i = 0; i < n; ++i) {
            char const* segment = whisper_full_get_segment_text_from_state(state, i);
            if (!segment)
                return fail("Failed to read segment text", Error("segment " + std::to_string(i) + " has no text"));
            if (!is_well_formed_utf8(segment))
                return fail(
                    "Failed to read segment text", Error("segment " + std::to_string(i) + " is not valid UTF-8"));
            text += segment;
        }
        return text;
    }

    std::string trimmed(std::string_view text)
    {
        constexpr std::string_view SPACE = " \t\n\r\v\f";
        size_t first = text.find_first_not_of(SPACE);
        if (first == std::string_view::npos)
            return {};
        return std::string(text.substr(first, text.find_last_not_of(SPACE) - first + 1));
    }

    // What a run leaves behind: the model and the run state, whose release (a few
    // milliseconds for a base model) need not delay the text.
    struct Leftovers {
        ContextPtr ctx;
        StatePtr state;
    };

    Result<std::string> recognise(
        std::filesystem::path const& model_path, std::string const& wav, std::string const& prompt, Leftovers& left)
    {
        std::error_code ec;
        auto status = std::filesystem::status(model_path, ec);
        if (ec || !std::filesystem::exists(status))
            return fail(fmt::format("Local Whisper model not found at {}. Download one from the whisper.cpp model "
                                    "repository and point Tessaryn at it.",
                model_path.string()));

        TRY_ASSIGN(samples, samples_at_16k(wav));
        log::info(TARGET, "Local Whisper: {} samples ({:.2f}s) at 16 kHz mono", samples.size(),
            static_cast<float>(samples.size()) / 16000.0f);

        std::string path = model_path.native();
        if (!is_well_formed_utf8(path))
            return fail("Model path is not valid UTF-8");
        TRY_ASSIGN(loaded, load_context(path));
        auto& ctx = left.ctx = std::move(loaded);
        auto& state = left.state = StatePtr(whisper_init_state(ctx.get()));
        if (!state)
            return fail("Failed to create Whisper state", Error("whisper_init_state returned no state"));

        if (prompt.find('\0') != std::string::npos)
            return fail("Initial prompt contains null byte");
        whisper_full_params params = full_params(prompt);

        auto started = std::chrono::steady_clock::now();
        if (samples.empty())
            return fail("Local Whisper inference failed", Error("no samples"));
        int code
            = whisper_full_with_state(ctx.get(), state.get(), params, samples.data(), static_cast<int>(samples.size()));
        if (code != 0)
            return fail("Local Whisper inference failed", Error("error code " + std::to_string(code)));
        std::chrono::duration<float> took = std::chrono::steady_clock::now() - started;
        log::info(TARGET, "Local Whisper inference: {:.2f}s", took.count());

        TRY_ASSIGN(text, joined_segments(state.get()));
        return trimmed(text);
    }

}

Result<std::string> transcribe_local(std::filesystem::path model_path, std::string wav, std::string prompt)
{
    Leftovers left;
    return recognise(model_path, wav, prompt, left);
}

std::future<Result<std::string>> spawn_local_transcription(
    Runtime& runtime, std::filesystem::path model_path, std::string wav, std::string prompt)
{
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    // A pool that drops the task unrun breaks the promise: the waiter gets that as an error.
    (void)runtime.spawn_blocking(
        [promise, model_path = std::move(model_path), wav = std::move(wav), prompt = std::move(prompt)]() mutable {
            Leftovers left;
            try {
                auto text = recognise(model_path, wav, prompt, left);
                promise->set_value(std::move(text));
            } catch (std::exception const& e) {
                promise->set_value(fail("Local transcription task failed", Error(e.what())));
            } catch (...) {
                promise->set_value(fail("Local transcription task failed"));
            }
            // The model and state go after the text is on its way.
        });
    return future;
}

}
