#include "core/events/failure_kind.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tessaryn {

namespace {

    struct KindName {
        FailureKind kind;
        std::string_view name;
    };

    // The names are part of what the pages read: renaming one is a change on both sides.
    constexpr std::array<KindName, 13> KIND_NAMES { {
        { FailureKind::NoMicrophone, "no-microphone" },
        { FailureKind::EmptyRecording, "empty-recording" },
        { FailureKind::OpenAiKeyMissing, "openai-key-missing" },
        { FailureKind::KeyringLocked, "keyring-locked" },
        { FailureKind::KeyringSilent, "keyring-silent" },
        { FailureKind::TranscriptionFailed, "transcription-failed" },
        { FailureKind::NothingHeard, "nothing-heard" },
        { FailureKind::RewriteFailed, "rewrite-failed" },
        { FailureKind::AnthropicKeyMissing, "anthropic-key-missing" },
        { FailureKind::ClipboardOnly, "clipboard-only" },
        { FailureKind::PasteFailed, "paste-failed" },
        { FailureKind::KeyMonitorUnavailable, "key-monitor-unavailable" },
        { FailureKind::ShortcutTaken, "shortcut-taken" },
    } };

    constexpr auto ALL_KINDS = [] {
        std::array<FailureKind, KIND_NAMES.size()> kinds {};
        for (size_t i = 0; i < KIND_NAMES.size(); ++i)
            kinds.at(i) = KIND_NAMES.at(i).kind;
        return kinds;
    }();

}

std::string_view failure_kind_name(FailureKind kind)
{
    auto const* found = std::ranges::find(KIND_NAMES, kind, &KindName::kind);
    return found == KIND_NAMES.end() ? std::string_view() : found->name;
}

std::optional<FailureKind> parse_failure_kind(std::string_view name)
{
    auto const* found = std::ranges::find(KIND_NAMES, name, &KindName::name);
    if (found == KIND_NAMES.end())
        return std::nullopt;
    return found->kind;
}

std::span<FailureKind const> all_failure_kinds()
{
    return ALL_KINDS;
}

Error with_failure_kind(Error error, FailureKind kind)
{
    return std::move(error).with_kind(std::string(failure_kind_name(kind)));
}

}
