#pragma once

// What went wrong, as data: a failure event carries its kind beside its message, and a
// refused command its error's kind, so that the pages and the notification choose their
// words by the kind and never by the core's wording. The pages keep their own table of the
// same names (web/src/shared/failureWords.ts); a test holds the two together.

#include "base/error/error.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaryn {

enum class FailureKind {
    // The recording could not start.
    NoMicrophone,
    // Stopped before anything was captured.
    EmptyRecording,
    // Cloud recognition without a key.
    OpenAiKeyMissing,
    // A key the dictation needs is in a keyring that is locked, or one that did not answer.
    KeyringLocked,
    KeyringSilent,
    TranscriptionFailed,
    // The transcript came back empty.
    NothingHeard,
    // The raw transcript was pasted instead of the rewrite.
    RewriteFailed,
    AnthropicKeyMissing,
    // The text is on the clipboard but no keystroke pasted it.
    ClipboardOnly,
    // Not even the clipboard took the text.
    PasteFailed,
    // The hotkey could not be installed: the key monitor is missing, or the combination is
    // grabbed by someone else.
    KeyMonitorUnavailable,
    ShortcutTaken,
};

// The kind's name as events and replies carry it: "keyring-locked".
[[nodiscard]] std::string_view failure_kind_name(FailureKind kind);
[[nodiscard]] std::optional<FailureKind> parse_failure_kind(std::string_view name);
// Every kind, in declaration order.
[[nodiscard]] std::span<FailureKind const> all_failure_kinds();

// The error, marked with the kind.
[[nodiscard]] Error with_failure_kind(Error error, FailureKind kind);

}
