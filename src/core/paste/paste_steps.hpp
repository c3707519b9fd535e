#pragma once

#include "base/error/error.hpp"
#include "base/log/targets.hpp"
#include "platform/automation.hpp"
#include "platform/pasteboard.hpp"

#include <optional>
#include <string_view>

// The steps of a paste, each logged under the paste module's own target.
namespace tessaryn::paste {

inline constexpr std::string_view TARGET = log::target::PASTE;

// Replaces the pasteboard's contents by the text; null means no pasteboard at all.
[[nodiscard]] Result<void> write_to_pasteboard(platform::Pasteboard* pasteboard, std::string_view text);

// Sends the keystroke to the target; the error says why it was not sent (a warning under
// TARGET for the caller).
[[nodiscard]] Result<void> send_paste_keystroke(platform::Automation* automation,
    std::optional<platform::DesktopWindow> const& target, platform::PasteKeystroke keystroke);

}
