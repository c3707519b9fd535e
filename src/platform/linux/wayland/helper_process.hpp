#pragma once

#include "base/error/error.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::platform::wayland {

struct HelperExit {
    int status { 0 }; // the exit status; 128 + signal for a process ended by a signal
    std::string standard_error;
};

// Runs a helper program found on PATH with `input` on its standard input and waits at
// most `timeout` for it to exit (then it is killed and the run is an error). Standard
// output goes nowhere; standard error is read while the helper runs, not until its end
// of file, so a helper that leaves a server process behind (wl-copy) does not block.
[[nodiscard]] Result<HelperExit> run_helper(
    std::vector<std::string> const& argv, std::string_view input, std::chrono::milliseconds timeout);

// Whether PATH holds an executable of that name.
[[nodiscard]] bool helper_available(std::string_view name);

}
