#include "core/settings/hotkey_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaryn {
namespace {

    TEST(HotkeyNames, UseTheDesktopsWordsAndJoinWithPlus)
    {
        using Bare = HotkeyConfig::BareModifier;
        using Combo = HotkeyConfig::Combo;
        struct Case {
            HotkeyConfig hotkey;
            std::string label;
        };
        for (auto const& c : std::vector<Case> {
                 { { Bare { BareModifierKey::RightOption } }, "Right Alt" },
                 { { Bare { BareModifierKey::LeftOption } }, "Left Alt" },
                 { { Bare { BareModifierKey::Fn } }, "Fn" },
                 { { Bare { BareModifierKey::CapsLock } }, "Caps Lock" },
                 // Stored order, not a canonical one.
                 { { Combo { { ComboModifier::Ctrl, ComboModifier::Shift }, "R" } }, "Ctrl+Shift+R" },
                 { { Combo { { ComboModifier::Shift, ComboModifier::Ctrl }, "R" } }, "Shift+Ctrl+R" },
                 { { Combo { { ComboModifier::Cmd, ComboModifier::Option }, "D" } }, "Super+Alt+D" },
                 { { Combo { {}, "F5" } }, "F5" },
             })
            EXPECT_EQ(hotkey_label(c.hotkey), c.label);
    }

}
}
