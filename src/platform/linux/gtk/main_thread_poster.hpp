#pragma once

#include <functional>

namespace tessaryn::platform {

// Posts a closure to the main thread (the shell's run_on_main_thread).
using MainThreadPoster = std::function<void(std::function<void()>)>;

}
