#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/ai_processor/modes.hpp"
#include "core/ai_processor/rewrite.hpp"
#include "core/dictation/pipeline_stages.hpp"
#include "core/events/emit.hpp"
#include "core/managed_cloud/managed_cloud.hpp"

#include <tuple>

namespace tessaryn::pipeline {

// The outcome events tell the pages that listen; the dictation goes on without them.

namespace {

    std::string rewrite_on_route(shell::AppHandle& app, Config const& settings, std::string const& transcript,
        std::string const& mode_id, ClaudeRoute const& route)
    {
        auto rewritten = rewrite_with_mode(transcript, mode_id, settings.custom_dictionary, route);
        if (!rewritten) {
            log::error(TARGET, "AI processing failed: {}", rewritten.error().message());
            log::warn(TARGET, "Falling back to raw transcription so user doesn't lose work");
            std::ignore
                = emit_failure(app, "ai-processing-error", FailureKind::RewriteFailed, rewritten.error().message());
            return transcript;
        }
        log::info(TARGET, "✅ AI processing complete ({} chars)", unicode::count_chars(*rewritten));
        std::ignore = emit_str(app, "ai-processing-result", *rewritten);
        return std::move(*rewritten);
    }

}

std::string rewrite_for_mode(shell::AppHandle& app, platform::CredentialStore& secrets,
    SettingsSnapshot const& snapshot, std::string const& transcript, std::string const& mode_id)
{
    auto const& settings = snapshot.config;
    log::info(TARGET, "Current mode: {}", mode_id);
    auto mode = find_mode(mode_id);
    bool needs_rewriting = mode && !mode->system_prompt.empty();
    // A session in a keyring that cannot be read now still chooses its route; the token
    // refresh then says why it cannot go on.
    bool has_session = !settings.mc_refresh_token.empty()
        || (!settings.mc_email.empty() && snapshot.reading(&Config::mc_refresh_token) != SecretReading::Read);
    bool managed_route = settings.use_managed_cloud && has_session;

    auto key_reading = snapshot.reading(&Config::anthropic_api_key);
    auto unread_key = settings.anthropic_api_key.empty()
        ? unreadable_secret_message(key_reading, "the Anthropic API key")
        : std::nullopt;
    if (needs_rewriting && !managed_route && unread_key) {
        log::error(TARGET, "AI processing failed: {}", *unread_key);
        std::ignore = emit_failure(app, "ai-processing-error",
            unreadable_secret_kind(key_reading).value_or(FailureKind::RewriteFailed), *unread_key);
        std::ignore = emit_str(app, "ai-processing-result", transcript);
        return transcript;
    }
    if (needs_rewriting && !managed_route && settings.anthropic_api_key.empty()) {
        log::warn(TARGET,
            "Anthropic key missing for mode {} — emitting guard rail event, falling back to raw transcript", mode_id);
        std::ignore = emit_failure(
            app, "anthropic-key-missing", FailureKind::AnthropicKeyMissing, mode_label(mode).value_or(mode_id));
        std::ignore = emit_str(app, "ai-processing-result", transcript);
        return transcript;
    }
    if (needs_rewriting && managed_route) {
        auto token = ensure_fresh_access_token(secrets);
        if (!token) {
            log::error(TARGET, "Managed Cloud token refresh failed: {}", token.error().message());
            // A session the keyring holds but could not give says so by its kind.
            auto kind = unreadable_secret_kind(snapshot.reading(&Config::mc_refresh_token));
            std::ignore = emit_failure(
                app, "ai-processing-error", kind.value_or(FailureKind::RewriteFailed), token.error().message());
            std::ignore = emit_str(app, "ai-processing-result", transcript);
            return transcript;
        }
        return rewrite_on_route(
            app, settings, transcript, mode_id, { ClaudeRoute::ManagedCloud { std::move(*token) } });
    }
    // A raw mode, an id that is not a mode, or the own-key route with a key.
    return rewrite_on_route(app, settings, transcript, mode_id, { ClaudeRoute::Byok { settings.anthropic_api_key } });
}

}
