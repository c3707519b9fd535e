#pragma once

#include "base/error/error.hpp"

#include <string>

namespace tessaryn::platform {

struct Notification {
    std::string title;
    std::string body;
    // An icon name of the desktop's theme or a file path; empty for the program's own.
    std::string icon;
};

// Shows desktop notifications (libnotify in the desktop program, a recorder in tests).
class Notifier {
public:
    virtual ~Notifier() = default;
    [[nodiscard]] virtual Result<void> show(Notification const& notification) = 0;
};

}
