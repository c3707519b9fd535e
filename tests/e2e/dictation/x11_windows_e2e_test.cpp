// The X11 window layer against a real X server and window manager. Run under
// scripts/test-env (x11); without a display the tests skip.
#include "../cases/text_helpers.hpp"
#include "paste_target.hpp"
#include "platform/linux/x11/x11_windows.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None) clash with its names.
#include "test_window.hpp"

#include <chrono>
#include <future>
#include <thread>

namespace tessaryn::e2e {
namespace {

    using namespace std::chrono_literals;

    TEST(X11WindowsEndToEnd, AFrontWindowQueryDoesNotWaitForAnotherActivationToEnd)
    {
        if (env("DISPLAY").empty())
            GTEST_SKIP() << "needs scripts/test-env with x11";
        TestWindow window("NeverInFront", false);
        // Something in front for the query to name, on any test desktop.
        TestWindow in_front("InFront", true);
        activate_application("InFront", 50, 20ms);
        // The window manager lists the window once it manages it.
        std::optional<platform::DesktopWindow> never;
        for (int i = 0; i < 300 && !never; ++i) {
            never = newest_window_of("NeverInFront");
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(never);

        platform::X11Windows windows;
        // Long enough that the query below is over well before this activation gives up.
        windows.activation_timeout = 3s;
        auto activation = std::async(std::launch::async, [&] { return windows.activate(*never); });
        // A head start, so that the activation is in its wait when the query comes.
        std::this_thread::sleep_for(300ms);
        auto front = windows.front_window();
        EXPECT_EQ(activation.wait_for(0s), std::future_status::timeout) << "the query waited for the activation to end";
        ASSERT_TRUE(front) << front.error().message();

        auto activated = activation.get();
        ASSERT_FALSE(activated);
        EXPECT_NE(activated.error().message().find("did not come to the front"), std::string::npos)
            << activated.error().message();
    }

}
}
