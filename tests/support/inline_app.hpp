#pragma once

#include "headless/headless_app.hpp"

namespace tessaryn::test_support {

// The headless handle as unit tests use it: closures for the main thread run at once on
// the posting thread, so a test sees their effects on return; tasks run on two workers.
// Windows "main" and "hud" and the tray "main" exist.
//
//     headless::HeadlessApp app { test_support::INLINE_APP };
inline headless::HeadlessOptions const INLINE_APP {
    .workers = 2,
    .main_thread = headless::MainThreadMode::Inline,
};

// The same without windows, tray icon or monitors: the test adds what it needs.
inline headless::HeadlessOptions const EMPTY_INLINE_APP {
    .workers = 2,
    .main_thread = headless::MainThreadMode::Inline,
    .windows = {},
    .tray = std::nullopt,
    .monitors = {},
};

}
