#include "shell/acl.hpp"

namespace tessaryn::shell {

bool matches_label_pattern(std::string_view pattern, std::string_view label)
{
    // Iterative glob with one backtrack point: enough for "*" runs, linear in practice.
    size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool PermissionSet::allows(std::string_view command, CallerOrigin const& origin) const
{
    auto found = m_grants.find(command);
    if (found == m_grants.end())
        return false;
    for (auto const& grant : found->second) {
        if (grant.local_only && !origin.local)
            continue;
        for (auto const& pattern : grant.windows) {
            if (matches_label_pattern(pattern, origin.window_label))
                return true;
        }
    }
    return false;
}

}
