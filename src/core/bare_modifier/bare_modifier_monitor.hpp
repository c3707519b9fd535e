#pragma once

namespace tessaryn {

// An installed bare-modifier key monitor; destroying it removes the system monitor.
class BareModifierMonitor {
public:
    virtual ~BareModifierMonitor() = default;
};

}
