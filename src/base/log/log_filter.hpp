#pragma once

#include "base/log/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::log {

// A parsed TESSARYN_LOG value. A directive without "=" sets the default level; a
// directive "target=level" applies to that target and every target below it
// ("tessaryn_lib" covers "tessaryn_lib::hotkey"); the longest matching target wins.
class Filter {
public:
    static Filter parse(std::string_view text);

    [[nodiscard]] Level level_for(std::string_view target) const;

private:
    struct Directive {
        std::string target;
        Level level;
    };

    Level m_default { Level::Error };
    std::vector<Directive> m_directives;
};

[[nodiscard]] std::optional<Level> parse_level(std::string_view text);

}
