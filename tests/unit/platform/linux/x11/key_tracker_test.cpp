#include "platform/linux/x11/key_tracker.hpp"
#include "platform/linux/x11/x11_global_shortcuts.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace tessaryn::platform {
namespace {

    constexpr unsigned RALT = 108;
    constexpr unsigned LALT = 64;
    constexpr unsigned CAPS = 66;
    constexpr unsigned Q = 24;

    KeyLayout layout_with(unsigned long right_alt, unsigned long caps = XK_Caps_Lock)
    {
        return key_layout({ { RALT, "RALT" }, { LALT, "LALT" }, { CAPS, "CAPS" }, { Q, "AD01" } },
            [=](unsigned keycode) -> unsigned long {
                switch (keycode) {
                case RALT:
                    return right_alt;
                case LALT:
                    return XK_Alt_L;
                case CAPS:
                    return caps;
                default:
                    return XK_q;
                }
            });
    }

    TEST(KeyLayout, WatchedKeysAreTheirPositionsAndTheLayoutSaysWhetherTheyTypeWithOthers)
    {
        struct Case {
            char const* layout;
            unsigned long right_alt;
            bool level3;
        };
        Case const cases[] = {
            { "us", XK_Alt_R, false },
            { "de", XK_ISO_Level3_Shift, true },
            { "a group switch", XK_Mode_switch, true },
            { "ralt as compose", XK_Multi_key, false },
        };
        for (auto const& c : cases) {
            auto layout = layout_with(c.right_alt);
            ASSERT_EQ(layout.size(), 3u) << c.layout << ": Q is no watched key";
            EXPECT_EQ(layout.at(RALT).key, WatchedKey::RightAlt) << c.layout;
            EXPECT_EQ(layout.at(RALT).level3_shift, c.level3) << c.layout;
            EXPECT_EQ(layout.at(LALT).key, WatchedKey::LeftAlt) << c.layout;
            EXPECT_FALSE(layout.at(LALT).level3_shift) << c.layout;
            EXPECT_TRUE(layout.at(CAPS).locks_caps) << c.layout;
        }
        // Caps Lock made AltGr locks nothing and types with other keys.
        auto caps_as_altgr = layout_with(XK_Alt_R, XK_ISO_Level3_Shift);
        EXPECT_EQ(caps_as_altgr.at(CAPS).key, WatchedKey::CapsLock);
        EXPECT_TRUE(caps_as_altgr.at(CAPS).level3_shift);
        EXPECT_FALSE(caps_as_altgr.at(CAPS).locks_caps);
        // Fn is wherever its keysym is.
        auto with_fn = key_layout({ { 151, "I151" } }, [](unsigned) { return 0x100811D0ul; });
        EXPECT_EQ(with_fn.at(151).key, WatchedKey::Fn);
    }

    TEST(KeyTracker, WatchedKeysAreReportedAndOtherKeysOnlyWhileOneIsHeld)
    {
        KeyTracker tracker;
        tracker.set_layout(layout_with(XK_ISO_Level3_Shift));
        EXPECT_EQ(tracker.key(Q, true), std::nullopt) << "no watched key is held";
        EXPECT_EQ(tracker.key(Q, false), std::nullopt);

        auto altgr = tracker.key(RALT, true);
        ASSERT_TRUE(altgr);
        EXPECT_EQ(altgr->key, WatchedKey::RightAlt);
        EXPECT_TRUE(altgr->pressed);
        EXPECT_TRUE(altgr->level3_shift);

        auto q = tracker.key(Q, true);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->key, std::nullopt);
        EXPECT_TRUE(q->pressed);
        EXPECT_EQ(tracker.key(Q, false), std::nullopt) << "releases of other keys are not needed";

        auto released = tracker.key(RALT, false);
        ASSERT_TRUE(released);
        EXPECT_FALSE(released->pressed);
        EXPECT_EQ(tracker.key(Q, true), std::nullopt) << "nothing is held any more";

        // A new layout changes the facts of the next event.
        tracker.set_layout(layout_with(XK_Alt_R));
        auto alt = tracker.key(RALT, true);
        ASSERT_TRUE(alt);
        EXPECT_FALSE(alt->level3_shift);
    }

    TEST(KeyTracker, CapsLockFlipsItsLockOnEachPress)
    {
        KeyTracker tracker;
        tracker.set_layout(layout_with(XK_Alt_R));
        tracker.set_caps_lock(true);
        auto off = tracker.key(CAPS, true);
        ASSERT_TRUE(off);
        EXPECT_EQ(off->key, WatchedKey::CapsLock);
        EXPECT_FALSE(off->caps_lock_on);
        auto released = tracker.key(CAPS, false);
        ASSERT_TRUE(released);
        EXPECT_FALSE(released->caps_lock_on);
        auto on = tracker.key(CAPS, true);
        ASSERT_TRUE(on);
        EXPECT_TRUE(on->caps_lock_on);
        // Every event carries the lock.
        auto alt = tracker.key(RALT, true);
        ASSERT_TRUE(alt);
        EXPECT_TRUE(alt->caps_lock_on);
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
