#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaryn {

// JSON names "right_option", "left_option", "fn", "caps_lock" (index order).
enum class BareModifierKey {
    RightOption,
    LeftOption,
    Fn,
    CapsLock,
};

// JSON names "cmd", "option", "ctrl", "shift" (index order).
enum class ComboModifier {
    Cmd,
    Option,
    Ctrl,
    Shift,
};

// The dictation hotkey, tagged in JSON by "kind": "bare_modifier" or "combo".
struct HotkeyConfig {
    struct BareModifier {
        BareModifierKey key { BareModifierKey::RightOption };
        bool operator==(BareModifier const&) const = default;
    };
    struct Combo {
        std::vector<ComboModifier> modifiers;
        std::string key;
        bool operator==(Combo const&) const = default;
    };

    std::variant<BareModifier, Combo> value { BareModifier {} };

    bool operator==(HotkeyConfig const&) const = default;
};

struct DictEntry {
    std::string term;
    std::vector<std::string> variants;

    bool operator==(DictEntry const&) const = default;
};

// The settings record, fields in declaration (and file) order; each one's key, reader and
// writer are listed in config_fields.hpp.
struct Config {
    std::string openai_api_key;
    std::string anthropic_api_key;
    std::string default_mode;
    bool has_completed_onboarding { false };
    HotkeyConfig hotkey;
    bool use_local_whisper { false };
    bool use_managed_cloud { false };
    std::string mc_access_token;
    std::string mc_refresh_token;
    int64_t mc_expires_at { 0 };
    std::string mc_email;
    std::vector<DictEntry> custom_dictionary;
    bool dictionary_fuzzy_disabled { false };

    // The whole text of config.json; no partial record on any error.
    [[nodiscard]] static Result<Config> deserialize(std::string_view text);
    // Two-space pretty JSON, keys in declaration order, no final line break.
    [[nodiscard]] std::string serialize() const;

    bool operator==(Config const&) const = default;
};

}
