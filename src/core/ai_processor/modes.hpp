#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn {

struct ModeEntry {
    std::string_view id;
    std::string_view label;
    // Empty for "raw".
    std::string_view system_prompt;
};

// The twelve built-in modes in their fixed order.
extern std::array<ModeEntry, 12> const MODES;

// Exact, case-sensitive match on the whole id.
[[nodiscard]] std::optional<ModeEntry> find_mode(std::string_view mode_id);
[[nodiscard]] std::optional<std::string> mode_label(std::optional<ModeEntry> const& entry);

}
