// The X11 automation sentences against a real X server and window manager. Run under
// scripts/test-env (x11); without a display the tests skip.
#include "../cases/text_helpers.hpp"
#include "paste_target.hpp"
#include "platform/linux/x11/x11_script_host.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None) clash with its names.
#include "test_window.hpp"

#include <chrono>
#include <future>
#include <thread>

namespace tessaryn::e2e {
namespace {

    using namespace std::chrono_literals;

    constexpr char const* FRONTMOST
        = "tell application \"System Events\" to get name of first application process whose frontmost is true";

    TEST(X11ScriptHostEndToEnd, AFrontmostQueryDoesNotWaitForAnotherActivationToEnd)
    {
        if (env("DISPLAY").empty())
            GTEST_SKIP() << "needs scripts/test-env with x11";
        TestWindow window("NeverInFront", false);
        std::string const activate = "tell application \"NeverInFront\" to activate";
        // Something in front for the query to name, on any test desktop.
        TestWindow in_front("InFront", true);
        activate_application("InFront", 50, 20ms);
        // The window manager lists the window once it manages it.
        platform::X11ScriptHost lookup;
        lookup.activation_timeout = 0ms;
        for (int i = 0; i < 300; ++i) {
            auto listed = lookup.run_process(activate);
            if (listed && listed->standard_error.find("isn’t running") == std::string::npos)
                break;
            std::this_thread::sleep_for(10ms);
        }

        platform::X11ScriptHost host;
        // Long enough that the query below is over well before this activation gives up.
        host.activation_timeout = 3s;
        auto activation = std::async(std::launch::async, [&] { return host.run_process(activate); });
        // A head start, so that the activation is in its wait when the query comes.
        std::this_thread::sleep_for(300ms);
        auto front = host.run_process(FRONTMOST);
        EXPECT_EQ(activation.wait_for(0s), std::future_status::timeout) << "the query waited for the activation to end";
        ASSERT_TRUE(front) << front.error().message();
        EXPECT_TRUE(front->success) << front->standard_error;

        auto activated = activation.get();
        ASSERT_TRUE(activated);
        EXPECT_FALSE(activated->success);
        EXPECT_NE(activated->standard_error.find("did not come to the front"), std::string::npos)
            << activated->standard_error;
    }

}
}
