#pragma once

// Which tray the desktop can show, chosen when the icon is built and logged: a
// StatusNotifierItem when a watcher owns org.kde.StatusNotifierWatcher on the session bus,
// else the XEmbed icon when an X11 tray manager owns _NET_SYSTEM_TRAY_S<screen>, else a
// tray that waits for either to come (waiting_tray.hpp).

#include "shell/gtk/shell_tray.hpp"
#include "shell/tray.hpp"

#include <memory>

namespace tessaryn::shell {

class GtkShell;

[[nodiscard]] Result<std::shared_ptr<ShellTray>> build_shell_tray(GtkShell& shell, TrayConfig config);

}
