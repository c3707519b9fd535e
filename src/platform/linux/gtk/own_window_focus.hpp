#pragma once

namespace tessaryn::platform {

// Whether one of this program's windows has the keyboard focus, as GTK last heard from
// the desktop. Main thread only.
[[nodiscard]] bool own_window_has_focus();

}
