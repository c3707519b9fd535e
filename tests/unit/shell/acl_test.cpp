#include "shell/acl.hpp"

#include <gtest/gtest.h>

using namespace tessaryn::shell;

TEST(LabelPattern, MatchesExactNamesAndWildcards)
{
    struct Case {
        char const* pattern;
        char const* label;
        bool matches;
    };
    for (auto const& c : std::initializer_list<Case> {
             { "main", "main", true },
             { "main", "mains", false },
             { "main", "mai", false },
             { "*", "hud", true },
             { "*", "", true },
             { "m*n", "main", true },
             { "m*n", "mainx", false },
             { "*ud", "hud", true },
             { "a*b*c", "aXbYbZc", true },
             { "", "main", false },
         })
        EXPECT_EQ(matches_label_pattern(c.pattern, c.label), c.matches) << c.pattern << " vs " << c.label;
}

TEST(PermissionSet, GrantsApplyByWindowAndOrigin)
{
    PermissionSet set;
    set.grant("plugin:app|version", Grant { true, { "main", "hud" } });
    set.grant("plugin:updater|check", Grant { true, { "main" } });

    EXPECT_TRUE(set.allows("plugin:app|version", { "hud", true }));
    EXPECT_TRUE(set.allows("plugin:updater|check", { "main", true }));
    EXPECT_FALSE(set.allows("plugin:updater|check", { "hud", true }));
    // Pages from anywhere else get nothing.
    EXPECT_FALSE(set.allows("plugin:app|version", { "main", false }));
    // Exact names only.
    EXPECT_FALSE(set.allows("plugin:app|versio", { "main", true }));
    EXPECT_FALSE(set.allows("plugin:app|version ", { "main", true }));
    EXPECT_FALSE(set.allows("plugin:window|set_size", { "main", true }));
}
