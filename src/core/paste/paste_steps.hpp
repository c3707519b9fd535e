#pragma once

#include "base/error/error.hpp"
#include "platform/pasteboard.hpp"
#include "platform/script_host.hpp"

#include <string>
#include <string_view>

// The steps of a paste, each logged under the paste module's own target.
namespace tessaryn::paste {

inline constexpr std::string_view TARGET = "tessaryn_lib::paste";
inline constexpr std::string_view PASTE_KEYSTROKE_SCRIPT
    = "tell application \"System Events\" to keystroke \"v\" using command down";

// A backslash before every backslash and double quote, for an AppleScript string literal.
[[nodiscard]] std::string escape_script_string(std::string_view text);

// "tell application \"<escaped name>\" to activate".
[[nodiscard]] std::string activate_script(std::string_view name);

// Replaces the pasteboard's contents by the text; null means no pasteboard at all.
[[nodiscard]] Result<void> write_to_pasteboard(platform::Pasteboard* pasteboard, std::string_view text);

// Sends the paste keystroke in process; the error says why it could not be sent (a warning
// under TARGET for the caller).
[[nodiscard]] Result<void> send_paste_keystroke(platform::ScriptHost* scripts);

}
