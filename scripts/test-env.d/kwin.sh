#!/usr/bin/env bash
# Test environment component: KDE Plasma's KWin 5.27 on its virtual backend (no
# XWayland) with one 1280x800 output, on the test's session bus. The installed
# kwin_wayland carries a file capability that fails here; a plain copy of it runs. Unlike
# the other compositors it runs as the test's own user, root included: KWin offers its
# restricted globals (fake input, and the screencast one that xdg-desktop-portal-kde's
# remote desktop needs) only to clients whose executable it can read in /proc, which a
# compositor of another user cannot for root's programs; and a portal run as another
# user refuses root's callers ("Unable to open /proc/PID/root"). KWin serves org.kde.KWin (scripting) and kglobalaccel on the bus;
# fake input (org_kde_kwin_fake_input) is allowed to every client. The real
# xdg-desktop-portal with its KDE backend is activatable on the session bus and finds the
# compositor (see prepare_portal in common.sh for TEST_ENV_PORTAL). Needs the dbus
# component; the packages of scripts/packages/real-desktops/kde.txt.
# Exports WAYLAND_DISPLAY (a socket path), XDG_CURRENT_DESKTOP=KDE, KDE_FULL_SESSION,
# KDE_SESSION_VERSION, XDG_SESSION_TYPE=wayland, QT_QPA_PLATFORM=wayland and KWIN_LOG.
set -euo pipefail
source "$(dirname "$0")/common.sh"

kwin_started() {
  bus_has_owner org.kde.KWin && bus_has_owner org.kde.kglobalaccel
}

start() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: kwin needs the dbus component" >&2
    return 1
  fi
  local home="$dir/kwin-home" runtime="$dir/kwin-runtime"
  mkdir -m 700 -p "$home" "$runtime"
  cp /usr/bin/kwin_wayland "$home/kwin_wayland"

  local session=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland)
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" "${session[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    QT_LOGGING_RULES="kwin_scripting.debug=true" \
    "$home/kwin_wayland" --virtual --width 1280 --height 800 --no-lockscreen -s wayland-kde >"$dir/kwin.log" 2>&1 &
  record_pid $!
  wait_until 60 "kwin made no socket (see $dir/kwin.log)" test -S "$runtime/wayland-kde"
  wait_until 60 "kwin did not take its bus names (see $dir/kwin.log)" kwin_started

  prepare_portal org.freedesktop.impl.portal.desktop.kde WAYLAND_DISPLAY="$runtime/wayland-kde" \
    QT_QPA_PLATFORM=wayland "${session[@]}"
  echo "export WAYLAND_DISPLAY=$runtime/wayland-kde"
  echo "export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland"
  echo "export QT_QPA_PLATFORM=wayland"
  echo "export KWIN_LOG=$dir/kwin.log"
}

component_main "$@"
