#include "core/dictation/failure_notice.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/unicode/utf8.hpp"
#include "core/dictation/hud.hpp"
#include "core/state/state.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <mutex>
#include <thread>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::HOTKEY;
    constexpr size_t DETAIL_LIMIT = 160;

    std::string payload_text(std::string const& payload_json)
    {
        auto payload = nlohmann::json::parse(payload_json, nullptr, false);
        return payload.is_string() ? payload.get<std::string>() : std::string();
    }

    bool mentions_missing_key(std::string_view text)
    {
        return text.find("API key not set") != std::string_view::npos;
    }

    // Body text of a notification may be read as markup by the notification server.
    std::string escape_markup(std::string_view text)
    {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
            }
        }
        return out;
    }

    bool is_utf8_continuation(char c)
    {
        return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    }

    // One dictation per recording start; a microphone failure is an attempt of its own.
    struct WatchState {
        FailureNoticeServices services;
        std::mutex mutex;
        uint64_t dictation { 0 };
        std::optional<uint64_t> notified;

        uint64_t current()
        {
            std::lock_guard lock(mutex);
            return dictation;
        }
        uint64_t begin_dictation()
        {
            std::lock_guard lock(mutex);
            return ++dictation;
        }
        // True once per dictation.
        bool take_notification(uint64_t of)
        {
            std::lock_guard lock(mutex);
            if (notified == of)
                return false;
            notified = of;
            return true;
        }
    };

    bool recording(shell::AppHandle& app)
    {
        return require_app_state(app)->is_recording->load();
    }

    bool main_window_shown(shell::AppHandle& app)
    {
        auto main = app.get_window("main");
        if (!main)
            return false;
        auto visible = main->is_visible();
        return visible && *visible;
    }

    // Shows the HUD if it is hidden (a microphone failure comes before it was shown, a paste
    // failure after it was hidden), then hides it unless a new dictation has begun.
    void show_then_hide_hud(shell::AppHandle& app, std::shared_ptr<WatchState> const& state, uint64_t dictation)
    {
        app.run_on_main_thread([&app, state, dictation] {
            auto hud = app.get_window("hud");
            if (!hud)
                return;
            auto visible = hud->is_visible();
            if (!visible || !*visible)
                show_hud(app);
            state->services.run_later(HUD_FAILURE_SHOWN_FOR, [&app, state, dictation] {
                if (state->current() == dictation && !recording(app))
                    hide_hud(app);
            });
        });
    }

    void notify(shell::AppHandle& app, WatchState& state, uint64_t dictation, FailureNotice const& notice)
    {
        if (!state.services.notifier || main_window_shown(app) || !state.take_notification(dictation))
            return;
        auto shown = state.services.notifier->show({ "Tessaryn", escape_markup(notice.text), {} });
        if (!shown)
            log::warn(TARGET, "Could not show the failure notification: {}", shown.error().message());
    }

    constexpr std::array WATCHED_EVENTS {
        "transcription-error",
        "transcription-result",
        "ai-processing-error",
        "anthropic-key-missing",
        "paste-fallback",
        "paste-error",
        "recording-error",
    };

}

std::string plain_short_text(std::string_view text, size_t limit)
{
    auto valid = replace_ill_formed_utf8(text);
    std::string plain;
    bool in_tag = false;
    bool pending_space = false;
    for (size_t i = 0; i < valid.size(); ++i) {
        char c = valid[i];
        if (in_tag) {
            in_tag = c != '>';
            continue;
        }
        // A '<' that opens a tag (a letter, '/' or '!' follows); a lone '<' is text.
        if (c == '<' && i + 1 < valid.size()
            && (std::isalpha(static_cast<unsigned char>(valid[i + 1])) || valid[i + 1] == '/' || valid[i + 1] == '!')) {
            in_tag = true;
            pending_space = !plain.empty();
            continue;
        }
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') {
            pending_space = !plain.empty();
            continue;
        }
        if (pending_space) {
            plain += ' ';
            pending_space = false;
        }
        plain += c;
    }
    // Count characters, not bytes, and never cut one in half.
    size_t characters = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (is_utf8_continuation(plain[i]))
            continue;
        if (characters == limit) {
            plain.resize(i);
            while (!plain.empty() && plain.back() == ' ')
                plain.pop_back();
            return plain + "\u2026";
        }
        ++characters;
    }
    return plain;
}

std::optional<FailureNotice> failure_notice(std::string_view event, std::string const& payload_json)
{
    auto text = payload_text(payload_json);
    auto detail = plain_short_text(text, DETAIL_LIMIT);
    if (event == "transcription-error") {
        if (mentions_missing_key(text))
            return FailureNotice { true,
                "No API key — open Settings to add your OpenAI key, or turn on Local Whisper." };
        if (text == "Recording was empty")
            return FailureNotice { true, "Nothing was recorded." };
        return FailureNotice { true, "Couldn't transcribe: " + detail };
    }
    if (event == "transcription-result") {
        // Only an empty transcript ends the dictation here.
        auto payload = nlohmann::json::parse(payload_json, nullptr, false);
        if (!payload.is_string() || !payload.get_ref<std::string const&>().empty())
            return std::nullopt;
        return FailureNotice { true, "Nothing was heard in the recording." };
    }
    if (event == "recording-error")
        return FailureNotice { true, "No microphone — check that a sound server runs and a microphone is connected." };
    if (event == "paste-fallback")
        return FailureNotice { true, "Text is on the clipboard — press Ctrl+V to paste it." };
    if (event == "paste-error")
        return FailureNotice { true,
            "Couldn't paste or copy the text; it is kept in Tessaryn's last result: " + detail };
    if (event == "ai-processing-error")
        return FailureNotice { false, "Couldn't polish the text, so the raw transcript was pasted: " + detail };
    if (event == "anthropic-key-missing")
        return FailureNotice { false,
            detail + " needs an Anthropic key — the raw transcript was pasted. Add the key in Settings." };
    return std::nullopt;
}

FailureNoticeServices failure_notice_services(shell::AppHandle& app)
{
    FailureNoticeServices services;
    services.run_later = [&app](std::chrono::milliseconds delay, std::function<void()> closure) {
        // The future is dropped on purpose: nothing waits for the delayed closure.
        (void)app.runtime().spawn_blocking([&app, delay, closure = std::move(closure)]() mutable {
            std::this_thread::sleep_for(delay);
            app.run_on_main_thread(std::move(closure));
        });
    };
    if (auto registered = app.try_state<FailureNotifier>())
        services.notifier = registered->notifier;
    return services;
}

void watch_dictation_failures(shell::AppHandle& app, FailureNoticeServices services)
{
    auto state = std::make_shared<WatchState>();
    state->services = std::move(services);
    app.listen("recording-state-changed", [state](std::string const& payload) {
        // Delivered twice per change; a second start only renumbers the same dictation.
        if (nlohmann::json::parse(payload, nullptr, false) == true)
            state->begin_dictation();
    });
    for (char const* event : WATCHED_EVENTS) {
        app.listen(event, [&app, state, event = std::string(event)](std::string const& payload) {
            auto notice = failure_notice(event, payload);
            if (!notice)
                return;
            auto dictation = event == "recording-error" ? state->begin_dictation() : state->current();
            if (notice->ends_on_hud)
                show_then_hide_hud(app, state, dictation);
            notify(app, *state, dictation, *notice);
        });
    }
}

}
