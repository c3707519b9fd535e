#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaryn {

// How a rewrite travels: with the user's own key, or through the managed-cloud proxy
// with the account's access token.
struct ClaudeRoute {
    struct Byok {
        std::string api_key;
    };
    struct ManagedCloud {
        std::string access_token;
    };
    std::variant<Byok, ManagedCloud> value;
};

// Blocks the calling worker for the request.
[[nodiscard]] Result<std::string> rewrite_with_mode(std::string_view transcript, std::string_view mode_id,
    std::vector<DictEntry> const& custom_dictionary, ClaudeRoute const& route);

// En and em dashes of an answer become sentence breaks.
[[nodiscard]] std::string rewrite_dashes(std::string_view text);

}
