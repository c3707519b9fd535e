#pragma once

#include "base/error/error.hpp"
#include "core/events/failure_kind.hpp"
#include "shell/app_handle.hpp"

#include <string>
#include <string_view>

namespace tessaryn {

// Broadcasts an event whose payload is the text as a JSON string, to every page and to
// the core's own listeners. Callers decide whether a failure matters.
[[nodiscard]] inline Result<void> emit_string(shell::AppHandle& app, std::string_view event, std::string text)
{
    return app.emit(event, nlohmann::json(std::move(text)));
}

[[nodiscard]] inline Result<void> emit_str(shell::AppHandle& app, std::string_view event, std::string_view text)
{
    return app.emit(event, nlohmann::json(std::string(text)));
}

// A failure event: the text as the payload, the kind beside it.
//
//     emit_failure(app, "paste-error", FailureKind::PasteFailed, "Failed to write to clipboard");
[[nodiscard]] inline Result<void> emit_failure(
    shell::AppHandle& app, std::string_view event, FailureKind kind, std::string_view text)
{
    return app.broadcast(event, nlohmann::json(std::string(text)), failure_kind_name(kind));
}

}
