#include "core/dictation/failure_notice.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/unicode/utf8.hpp"
#include "core/dictation/hud.hpp"
#include "core/events/failure_kind.hpp"
#include "core/state/state.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <thread>

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib::hotkey";
    constexpr size_t DETAIL_LIMIT = 160;

    std::string payload_text(std::string const& payload_json)
    {
        auto payload = nlohmann::json::parse(payload_json, nullptr, false);
        return payload.is_string() ? payload.get<std::string>() : std::string();
    }

    // Where the core's own text, shortened, goes in the notice.
    enum class Detail {
        None,
        Before,
        After,
    };

    struct NoticeWords {
        FailureKind kind;
        std::string_view text;
        Detail detail;
    };

    // What the notification says for each kind of a dictation's failure.
    constexpr std::array NOTICE_WORDS {
        NoticeWords { FailureKind::OpenAiKeyMissing,
            "No API key — open Settings to add your OpenAI key, or turn on Local Whisper.", Detail::None },
        NoticeWords { FailureKind::EmptyRecording, "Nothing was recorded.", Detail::None },
        NoticeWords { FailureKind::TranscriptionFailed, "Couldn't transcribe: ", Detail::After },
        NoticeWords { FailureKind::NothingHeard, "Nothing was heard in the recording.", Detail::None },
        NoticeWords { FailureKind::NoMicrophone,
            "No microphone — check that a sound server runs and a microphone is connected.", Detail::None },
        NoticeWords {
            FailureKind::ClipboardOnly, "Text is on the clipboard — press Ctrl+V to paste it.", Detail::None },
        NoticeWords { FailureKind::PasteFailed,
            "Couldn't paste or copy the text; it is kept in Tessaryn's last result: ", Detail::After },
        NoticeWords {
            FailureKind::RewriteFailed, "Couldn't polish the text, so the raw transcript was pasted: ", Detail::After },
        NoticeWords { FailureKind::AnthropicKeyMissing,
            " needs an Anthropic key — the raw transcript was pasted. Add the key in Settings.", Detail::Before },
    };

    // A keyring problem is told as the failure of the step it stopped, whose words say
    // what became of the dictation; the core's text names the keyring.
    FailureKind told_as(std::string_view event, FailureKind kind)
    {
        if (kind != FailureKind::KeyringLocked && kind != FailureKind::KeyringSilent)
            return kind;
        return event == "transcription-error" ? FailureKind::TranscriptionFailed : FailureKind::RewriteFailed;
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

    struct WatchedEvent {
        char const* name;
        // The dictation has ended (or never started) without a paste.
        bool ends_on_hud;
    };

    constexpr std::array WATCHED_EVENTS {
        WatchedEvent { "transcription-error", true },
        WatchedEvent { "transcription-result", true },
        WatchedEvent { "ai-processing-error", false },
        WatchedEvent { "anthropic-key-missing", false },
        WatchedEvent { "paste-fallback", true },
        WatchedEvent { "paste-error", true },
        WatchedEvent { "recording-error", true },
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

std::optional<FailureNotice> failure_notice(
    std::string_view event, std::string_view kind_name, std::string const& payload_json)
{
    auto const* watched = std::ranges::find_if(
        WATCHED_EVENTS, [event](WatchedEvent const& candidate) { return candidate.name == event; });
    auto kind = parse_failure_kind(kind_name);
    if (watched == WATCHED_EVENTS.end() || !kind)
        return std::nullopt;
    auto const* words = std::ranges::find(NOTICE_WORDS, told_as(event, *kind), &NoticeWords::kind);
    if (words == NOTICE_WORDS.end())
        return std::nullopt;
    auto detail = plain_short_text(payload_text(payload_json), DETAIL_LIMIT);
    std::string text(words->text);
    if (words->detail == Detail::After)
        text += detail;
    else if (words->detail == Detail::Before)
        text.insert(0, detail);
    return FailureNotice { watched->ends_on_hud, std::move(text) };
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
    app.listen("recording-state-changed", [state](std::string const& payload, std::string const&) {
        // Delivered twice per change; a second start only renumbers the same dictation.
        if (nlohmann::json::parse(payload, nullptr, false) == true)
            state->begin_dictation();
    });
    for (auto const& watched : WATCHED_EVENTS) {
        app.listen(watched.name,
            [&app, state, event = std::string(watched.name)](std::string const& payload, std::string const& kind) {
                auto notice = failure_notice(event, kind, payload);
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
