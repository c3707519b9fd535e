#include "core/dictation/pipeline.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "core/audio/wav_encoder.hpp"
#include "core/dictation/hud.hpp"
#include "core/dictation/pipeline_stages.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/events/emit.hpp"
#include "core/paste/paste.hpp"
#include "core/settings/settings_store.hpp"
#include "core/transcription/transcription.hpp"

#include <exception>
#include <tuple>

namespace tessaryn {

namespace {

    using pipeline::TARGET;

    // Hide the HUD, bring the target back, then paste on the main thread. The task does not
    // wait for the paste; pastes run in the order the tasks post them.
    void finish(shell::AppHandle& app, PlatformServices const& services,
        std::optional<platform::DesktopWindow> target_app, std::string final_text)
    {
        log::info(TARGET, "🪟 hide_hud dispatching to main thread...");
        app.run_on_main_thread([&app] { hide_hud(app); });
        if (target_app && services.automation)
            activate_target_app(*services.automation, *target_app);
        app.run_on_main_thread(
            [&app, services, text = std::move(final_text), target = std::move(target_app)]() mutable {
                paste_text(app, services, std::move(text), std::move(target));
            });
    }

    // The outcome events tell the pages that listen; the dictation goes on without them.
    void transcription_error(shell::AppHandle& app, std::string const& message, FailureKind kind)
    {
        std::ignore = emit_failure(app, "transcription-error", kind, message);
    }

    void transcription_error(shell::AppHandle& app, Error const& error)
    {
        auto kind = parse_failure_kind(error.kind());
        transcription_error(app, error.message(), kind.value_or(FailureKind::TranscriptionFailed));
    }

}

void process_recording(shell::AppHandle& app, PlatformServices const& services, std::optional<CapturedAudio> audio,
    std::string mode_id, std::optional<platform::DesktopWindow> target_app)
{
    if (!audio) {
        log::warn(TARGET, "No recording data found");
        // No event follows: the HUD would stay on "Transcribing".
        app.run_on_main_thread([&app] { hide_hud(app); });
        return;
    }
    if (audio->samples.empty()) {
        log::warn(TARGET, "Recording was empty — nothing to transcribe");
        transcription_error(app, "Recording was empty", FailureKind::EmptyRecording);
        return;
    }
    log::info(TARGET, "Captured {} samples at {}Hz", audio->samples.size(), audio->sample_rate);
    auto wav = encode_wav(audio->samples, audio->sample_rate, audio->channels);
    if (!wav) {
        log::error(TARGET, "WAV encoding failed: {}", wav.error().message());
        transcription_error(app, wav.error());
        return;
    }
    audio.reset();
    log::info(TARGET, "WAV encoded: {} bytes — sending to Whisper", wav->size());

    if (!services.credentials) {
        constexpr char const* missing = "Platform services are not registered";
        log::error(TARGET, "Transcription failed: {}", missing);
        transcription_error(app, missing, FailureKind::TranscriptionFailed);
        return;
    }
    auto& secrets = *services.credentials;
    auto const snapshot = load_settings_snapshot(secrets);
    auto const& settings = snapshot.config;
    auto prompt = vocabulary_prompt(correction_terms(settings.custom_dictionary));
    bool const fuzzy = !settings.dictionary_fuzzy_disabled;

    auto recognised = pipeline::recognise(app, snapshot, std::move(*wav), std::move(prompt));
    if (!recognised) {
        log::error(TARGET, "Transcription failed: {}", recognised.error().message());
        transcription_error(app, recognised.error());
        return;
    }
    auto transcript = postprocess_transcript(*recognised, settings.custom_dictionary, fuzzy);
    log::info(TARGET, "✅ Whisper transcription: {}", transcript);
    // Told to the pages that listen; the dictation goes on either way. An empty transcript
    // ends the dictation: the event says so by its kind.
    std::ignore = transcript.empty() ? emit_failure(app, "transcription-result", FailureKind::NothingHeard, "")
                                     : emit_str(app, "transcription-result", transcript);
    if (transcript.empty()) {
        log::warn(TARGET, "Whisper returned empty transcription — nothing to process");
        return;
    }

    auto final_text = pipeline::rewrite_for_mode(app, secrets, snapshot, transcript, mode_id);
    finish(app, services, std::move(target_app), std::move(final_text));
}

void spawn_pipeline(shell::AppHandle& app, PlatformServices services, std::optional<CapturedAudio> audio,
    std::string mode_id, std::optional<platform::DesktopWindow> target_app)
{
    app.runtime().spawn([&app, services = std::move(services), audio = std::move(audio), mode_id = std::move(mode_id),
                            target_app = std::move(target_app)]() mutable {
        // Nothing may escape a runtime task; an unexpected failure ends this dictation only.
        try {
            process_recording(app, services, std::move(audio), std::move(mode_id), std::move(target_app));
        } catch (std::exception const& failure) {
            log::error(TARGET, "Dictation pipeline failed: {}", failure.what());
        }
    });
}

}
