#include "base/log/log.hpp"
#include "core/dictation/pipeline_stages.hpp"
#include "core/transcription/transcription.hpp"
#include "core/whisper_model/model_paths.hpp"

#include <exception>
#include <filesystem>
#include <optional>

namespace tessaryn::pipeline {

namespace {

    // The model file when local recognition is switched on and the file is there.
    std::optional<std::filesystem::path> local_model(Config const& settings)
    {
        if (!settings.use_local_whisper)
            return std::nullopt;
        auto path = model_path();
        if (!path)
            return std::nullopt;
        std::error_code error;
        auto status = std::filesystem::status(*path, error);
        if (!error && std::filesystem::exists(status)) {
            log::info(ENGINE_TARGET, "Using local Whisper backend (model on disk)");
            return *path;
        }
        log::warn(ENGINE_TARGET, "Local Whisper toggled on but model not found at {} — falling back to cloud",
            path->string());
        return std::nullopt;
    }

    Result<std::string> await_local(
        shell::AppHandle& app, std::filesystem::path model, std::string wav, std::string prompt)
    {
        try {
            return spawn_local_transcription(app.runtime(), std::move(model), std::move(wav), std::move(prompt)).get();
        } catch (std::exception const& ended) {
            // The blocking task ended abnormally; its description is the error.
            return fail(ended.what());
        }
    }

}

Result<std::string> recognise(
    shell::AppHandle& app, SettingsSnapshot const& snapshot, std::string wav, std::string prompt)
{
    auto const& settings = snapshot.config;
    if (auto model = local_model(settings))
        return await_local(app, std::move(*model), std::move(wav), std::move(prompt));
    log::info(ENGINE_TARGET, "Using cloud Whisper backend");
    if (settings.openai_api_key.empty()) {
        auto reading = snapshot.reading(&Config::openai_api_key);
        if (auto unread = unreadable_secret_message(reading, "the OpenAI API key")) {
            auto kind = unreadable_secret_kind(reading);
            return std::unexpected(kind ? with_failure_kind(Error(*unread), *kind) : Error(*unread));
        }
        auto refused = transcribe_cloud(std::move(wav), std::move(prompt), settings.openai_api_key);
        if (!refused)
            return std::unexpected(with_failure_kind(std::move(refused).error(), FailureKind::OpenAiKeyMissing));
        return refused;
    }
    return transcribe_cloud(std::move(wav), std::move(prompt), settings.openai_api_key);
}

std::optional<FailureKind> unreadable_secret_kind(SecretReading reading)
{
    switch (reading) {
    case SecretReading::Locked:
        return FailureKind::KeyringLocked;
    case SecretReading::NoAnswer:
        return FailureKind::KeyringSilent;
    default:
        return std::nullopt;
    }
}

}
