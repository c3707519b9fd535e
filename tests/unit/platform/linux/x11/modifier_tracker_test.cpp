#include "platform/linux/x11/x11_global_shortcuts.hpp"
#include "platform/linux/x11/xinput_key_monitor.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace tessaryn::platform {
namespace {

    TEST(ModifierTracker, KeysBecomeMacKeyCodesAndFlags)
    {
        ModifierTracker tracker;
        EXPECT_EQ(tracker.change(XK_a, true), std::nullopt) << "only modifier keys give flags-changed events";

        auto shift = tracker.change(XK_Shift_L, true);
        ASSERT_TRUE(shift);
        EXPECT_EQ(shift->key_code, KEY_CODE_LEFT_SHIFT);

        auto right = tracker.change(XK_Alt_R, true);
        ASSERT_TRUE(right);
        EXPECT_EQ(right->key_code, KEY_CODE_RIGHT_OPTION);
        EXPECT_EQ(right->modifier_flags,
            uint64_t(MODIFIER_SHIFT | MODIFIER_LEFT_SHIFT_DEVICE | MODIFIER_OPTION | MODIFIER_RIGHT_OPTION_DEVICE));

        auto left = tracker.change(XK_Alt_L, true);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->key_code, KEY_CODE_LEFT_OPTION);

        // Right released while Left stays down: Option stays, the right device bit goes.
        auto released = tracker.change(XK_Alt_R, false);
        ASSERT_TRUE(released);
        EXPECT_EQ(released->key_code, KEY_CODE_RIGHT_OPTION);
        EXPECT_TRUE(released->modifier_flags & MODIFIER_OPTION);
        EXPECT_FALSE(released->modifier_flags & MODIFIER_RIGHT_OPTION_DEVICE);

        // AltGr layouts: the right Alt key is still the right Option key.
        auto alt_gr = tracker.change(XK_ISO_Level3_Shift, true);
        ASSERT_TRUE(alt_gr);
        EXPECT_EQ(alt_gr->key_code, KEY_CODE_RIGHT_OPTION);
        EXPECT_TRUE(alt_gr->modifier_flags & MODIFIER_RIGHT_OPTION_DEVICE);
    }

    TEST(ModifierTracker, CapsLockFlagIsTheLockState)
    {
        ModifierTracker tracker;
        auto on = tracker.change(XK_Caps_Lock, true);
        ASSERT_TRUE(on);
        EXPECT_EQ(on->key_code, KEY_CODE_CAPS_LOCK);
        EXPECT_EQ(on->modifier_flags, uint64_t(MODIFIER_CAPS_LOCK));
        EXPECT_EQ(tracker.change(XK_Caps_Lock, false), std::nullopt);
        auto off = tracker.change(XK_Caps_Lock, true);
        ASSERT_TRUE(off);
        EXPECT_EQ(off->modifier_flags, 0u);
    }

    TEST(KeysymForCode, W3CCodes)
    {
        EXPECT_EQ(keysym_for_code("KeyR"), XK_r);
        EXPECT_EQ(keysym_for_code("Digit0"), XK_0);
        EXPECT_EQ(keysym_for_code("Space"), XK_space);
        EXPECT_EQ(keysym_for_code("Enter"), XK_Return);
        EXPECT_EQ(keysym_for_code("Backquote"), XK_grave);
        EXPECT_EQ(keysym_for_code("F12"), XK_F12);
        EXPECT_EQ(keysym_for_code("F0"), std::nullopt);
        EXPECT_EQ(keysym_for_code("Keya"), std::nullopt);
        EXPECT_EQ(keysym_for_code("ArrowLeft"), std::nullopt);
    }

}
}
