#pragma once

// What the session bus offers the program: a StatusNotifierItem host for the tray and a
// Secret Service for the API keys.

#include "platform/readiness.hpp"

#include <functional>

namespace tessaryn::platform {

// The tray: a StatusNotifierWatcher on the bus, else an XEmbed tray (asked through the
// function), else none.
[[nodiscard]] FacilityReport bus_tray_readiness(std::function<bool()> const& xembed_available);
[[nodiscard]] FacilityReport bus_secrets_readiness();

}
