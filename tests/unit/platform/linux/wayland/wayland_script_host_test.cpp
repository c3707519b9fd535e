#include "platform/linux/wayland/wayland_script_host.hpp"

#include <gtest/gtest.h>

namespace tessaryn::platform::wayland {
namespace {

    constexpr char const* FRONTMOST
        = "tell application \"System Events\" to get name of first application process whose frontmost is true";
    constexpr char const* PASTE = "tell application \"System Events\" to keystroke \"v\" using command down";

    TEST(WaylandScriptHost, NoFrontApplicationAndNoActivation)
    {
        int presses = 0;
        WaylandScriptHost host([&presses]() -> Result<void> {
            ++presses;
            return {};
        });
        auto front = host.run_process(FRONTMOST);
        ASSERT_TRUE(front);
        EXPECT_FALSE(front->success);
        EXPECT_TRUE(front->standard_output.empty());
        auto activate = host.run_process("tell application \"gedit\" to activate");
        ASSERT_TRUE(activate);
        EXPECT_FALSE(activate->success);
        EXPECT_FALSE(activate->standard_error.empty());
        EXPECT_EQ(presses, 0);
    }

    TEST(WaylandScriptHost, ThePasteKeystrokeIsTheVirtualKeyboardsOutcome)
    {
        int presses = 0;
        WaylandScriptHost working([&presses]() -> Result<void> {
            ++presses;
            return {};
        });
        EXPECT_TRUE(working.compile(PASTE)->execute().success);
        EXPECT_EQ(presses, 1);
        EXPECT_FALSE(working.compile("display dialog \"hi\"")->execute().success) << "only the paste sentence runs";
        EXPECT_EQ(presses, 1);

        WaylandScriptHost failing([]() -> Result<void> { return fail("The keyboard layout has no v key"); });
        auto failed = failing.compile(PASTE)->execute();
        EXPECT_FALSE(failed.success);
        ASSERT_TRUE(failed.error && failed.error->message);
        EXPECT_EQ(*failed.error->message, "The keyboard layout has no v key");

        WaylandScriptHost none({});
        auto absent = none.compile(PASTE)->execute();
        EXPECT_FALSE(absent.success);
        ASSERT_TRUE(absent.error && absent.error->message);
        EXPECT_EQ(*absent.error->message, "This desktop offers no virtual keyboard to send Ctrl+V with.");
    }

    TEST(WaylandScriptHost, TheFrontApplicationAndItsActivationComeFromTheWindowList)
    {
        std::string front = "org.gnome.TextEditor";
        std::vector<std::string> activated;
        WaylandScriptHost host({},
            { [&front]() -> Result<std::string> {
                 if (front.empty())
                     return fail("No window is active");
                 return front;
             },
                [&activated](std::string const& app_id) -> Result<void> {
                    if (app_id == "gone")
                        return fail("No window of gone is open");
                    activated.push_back(app_id);
                    return {};
                } });
        auto asked = host.run_process(FRONTMOST);
        ASSERT_TRUE(asked);
        EXPECT_TRUE(asked->success);
        EXPECT_EQ(asked->standard_output, "org.gnome.TextEditor\n");

        // Our own windows are the product, which the capture never keeps as the target.
        front = WaylandScriptHost::OWN_APP_ID;
        EXPECT_EQ(host.run_process(FRONTMOST)->standard_output, "Tessaryn\n");

        front.clear();
        auto none = host.run_process(FRONTMOST);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->success);
        EXPECT_EQ(none->standard_error, "execution error: No window is active (-600)\n");

        EXPECT_TRUE(host.run_process("tell application \"org.gnome.TextEditor\" to activate")->success);
        EXPECT_EQ(activated, std::vector<std::string> { "org.gnome.TextEditor" });
        auto gone = host.run_process("tell application \"gone\" to activate");
        ASSERT_TRUE(gone);
        EXPECT_FALSE(gone->success);
        EXPECT_EQ(gone->standard_error, "execution error: No window of gone is open (-600)\n");
    }

}
}
