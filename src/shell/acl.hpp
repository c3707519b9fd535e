#pragma once

// The pages' permission set: which shell commands ("plugin:<plugin>|<command>") a page
// may call, by window label and origin. The program's own commands are not in it.
//
//     PermissionSet set;
//     set.grant("plugin:app|version", Grant { .windows = { "main", "hud" } });
//     set.allows("plugin:app|version", { .window_label = "hud", .local = true }); // true

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::shell {

struct Grant {
    // Only pages served from the program's own scheme.
    bool local_only { true };
    // Patterns matched against the calling window's label; "*" matches any run of characters.
    std::vector<std::string> windows;
};

struct CallerOrigin {
    std::string window_label;
    // The page was served from the program's own scheme.
    bool local { false };
};

class PermissionSet {
public:
    void grant(std::string command, Grant grant) { m_grants[std::move(command)].push_back(std::move(grant)); }

    [[nodiscard]] bool allows(std::string_view command, CallerOrigin const& origin) const;
    [[nodiscard]] size_t size() const { return m_grants.size(); }
    [[nodiscard]] std::map<std::string, std::vector<Grant>, std::less<>> const& grants() const { return m_grants; }

private:
    std::map<std::string, std::vector<Grant>, std::less<>> m_grants;
};

[[nodiscard]] bool matches_label_pattern(std::string_view pattern, std::string_view label);

}
