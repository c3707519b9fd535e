#pragma once

#include <functional>
#include <string>

namespace tessaryn::platform {

enum class Readiness {
    Ready,
    Limited,
    Missing,
};

// How one facility the program needs stands on this computer: what was found, and for a
// facility that is missing or limited, one line on how to fix it.
struct FacilityReport {
    Readiness state { Readiness::Missing };
    std::string detail;
    std::string fix;
};

// Asks the system about one facility. It may block (a sound server that does not answer):
// callers run it off the main thread and bound the wait.
using FacilityProbe = std::function<FacilityReport()>;

}
