#include "platform/linux/desktop_automation.hpp"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaryn::platform {
namespace {

    // Records what the automation asks of its layers; the focus is where the test puts it.
    struct Desk {
        std::vector<std::string> calls;
        std::optional<uint64_t> focused;
        // The focus moves here as the keys go out.
        std::optional<uint64_t> focus_after_keys;
    };

    class FakeWindows final : public DesktopWindows {
    public:
        explicit FakeWindows(Desk& desk)
            : m_desk(desk)
        {
        }
        Result<DesktopWindow> front_window() override
        {
            m_desk.calls.push_back("front");
            return DesktopWindow { m_desk.focused.value_or(0), "Editor", "" };
        }
        Result<void> activate(DesktopWindow const& window) override
        {
            m_desk.calls.push_back("activate " + std::to_string(window.id));
            m_desk.focused = window.id;
            return {};
        }
        Result<void> check_focus(DesktopWindow const& window) override
        {
            m_desk.calls.push_back("check " + std::to_string(window.id));
            if (m_desk.focused != window.id)
                return fail("The window of " + window.app + " is no longer in front");
            return {};
        }

    private:
        Desk& m_desk;
    };

    class FakeKeys final : public DesktopKeys {
    public:
        explicit FakeKeys(Desk& desk)
            : m_desk(desk)
        {
        }
        void prepare() override { m_desk.calls.push_back("prepare"); }
        Result<void> press_chord(KeyChord const& chord) override
        {
            m_desk.calls.push_back("chord " + std::to_string(chord.key));
            if (m_desk.focus_after_keys)
                m_desk.focused = m_desk.focus_after_keys;
            return {};
        }
        Result<void> type(std::vector<uint32_t> const& keysyms) override
        {
            m_desk.calls.push_back("type " + std::to_string(keysyms.size()));
            return {};
        }

    private:
        Desk& m_desk;
    };

    TEST(KeyChords, EachKeystrokeIsItsChord)
    {
        EXPECT_EQ(chord_for(PasteKeystroke::CtrlV), (KeyChord { { XK_Control_L }, XK_v }));
        EXPECT_EQ(chord_for(PasteKeystroke::CtrlShiftV), (KeyChord { { XK_Control_L, XK_Shift_L }, XK_V }));
        EXPECT_EQ(chord_for(PasteKeystroke::ShiftInsert), (KeyChord { { XK_Shift_L }, XK_Insert }));
    }

    TEST(KeyChords, TextBecomesKeySymbolsOrNamesTheCharacterNoKeyTypes)
    {
        auto typed = keysyms_for_text("Aé\n\t€中");
        ASSERT_TRUE(typed);
        EXPECT_EQ(*typed, (std::vector<uint32_t> { 'A', XK_eacute, XK_Return, XK_Tab, XK_EuroSign, 0x1004e2d }));
        EXPECT_EQ(keysyms_for_text("a\x07").error().message(), "No key types the character U+0007");
        EXPECT_FALSE(keysyms_for_text("\xff"));
    }

    TEST(DesktopAutomation, TheKeysGoOutOnlyWhileTheWindowHasTheFocus)
    {
        Desk desk;
        DesktopAutomation automation(std::make_shared<FakeWindows>(desk), std::make_shared<FakeKeys>(desk));
        DesktopWindow const editor { 7, "Editor", "" };
        desk.focused = 7;
        EXPECT_TRUE(automation.paste(editor, PasteKeystroke::CtrlV));
        EXPECT_EQ(desk.calls, (std::vector<std::string> { "check 7", "chord " + std::to_string(XK_v), "check 7" }));

        // Another window in front: nothing is sent.
        desk.calls.clear();
        desk.focused = 8;
        auto refused = automation.paste(editor, PasteKeystroke::CtrlV);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "The window of Editor is no longer in front");
        EXPECT_EQ(desk.calls, (std::vector<std::string> { "check 7" }));

        // The focus left while the keys went out: they may have gone elsewhere.
        desk.calls.clear();
        desk.focused = 7;
        desk.focus_after_keys = 9;
        auto moved = automation.paste(editor, PasteKeystroke::CtrlShiftV);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().message(), "The focus left Editor while Ctrl+Shift+V went out");
    }

    TEST(DesktopAutomation, ADesktopThatNamesNoWindowsSendsToTheFocusedOne)
    {
        Desk desk;
        DesktopAutomation automation(nullptr, std::make_shared<FakeKeys>(desk));
        auto front = automation.front_window();
        ASSERT_FALSE(front);
        EXPECT_EQ(front.error().message(), "This desktop tells no program which window is in front");
        EXPECT_FALSE(automation.activate({ 1, "Editor", "" }));
        EXPECT_TRUE(automation.paste(std::nullopt, PasteKeystroke::CtrlV));
        EXPECT_TRUE(automation.type_text("ok"));
        // A dictation begins at the front-window question: the keys may ask for a session again.
        EXPECT_EQ(desk.calls, (std::vector<std::string> { "prepare", "chord " + std::to_string(XK_v), "type 2" }));

        // Where the desktop names no window, ours is the one window known to be wrong.
        bool ours = true;
        DesktopAutomation guarded(nullptr, std::make_shared<FakeKeys>(desk), [&ours] { return ours; });
        auto into_ours = guarded.paste(std::nullopt, PasteKeystroke::CtrlV);
        ASSERT_FALSE(into_ours);
        EXPECT_EQ(into_ours.error().message(), "A Tessaryn window has the keyboard focus");
        ours = false;
        EXPECT_TRUE(guarded.paste(std::nullopt, PasteKeystroke::CtrlV));

        DesktopAutomation keyless(std::make_shared<FakeWindows>(desk), nullptr);
        auto none = keyless.paste(std::nullopt, PasteKeystroke::ShiftInsert);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().message(), "This desktop offers no way to send Shift+Insert");
    }

}
}
