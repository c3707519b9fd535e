#pragma once

#include "base/error/error.hpp"
#include "base/system/current_process.hpp"

namespace tessaryn::shell {

// Arranges for `image` to be started as a new process once this process has ended: a
// small watcher process waits for this one to exit (so the old instance has released its
// windows, tray and key grabs), then executes the image with the same arguments and
// environment. The caller then exits the program; call it once.
[[nodiscard]] Result<void> relaunch_after_exit(ProcessImage const& image);

}
