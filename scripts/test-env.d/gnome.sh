#!/usr/bin/env bash
# Test environment component: GNOME Shell 43 on its headless Wayland backend (no
# XWayland) with one virtual 1280x800 monitor, run as the unprivileged TEST_ENV_USER on
# the test's session bus, with a private stand-in for the system bus. The real
# xdg-desktop-portal with its GNOME and GTK backends is activatable on the session bus and
# finds the compositor (see prepare_portal in common.sh for TEST_ENV_PORTAL). A test-only
# shell extension (gnome-test-extension/) owns org.tessaryn.TestShell, whose Windows()
# lists the windows and the keyboard focus and FocusHistory() its changes, and leaves the
# overview at start-up. Needs the
# dbus component; the packages of scripts/packages/real-desktops/gnome.txt.
# Exports WAYLAND_DISPLAY (a socket path), XDG_CURRENT_DESKTOP=GNOME,
# XDG_SESSION_DESKTOP=gnome, XDG_SESSION_TYPE=wayland and GNOME_SHELL_LOG.
set -euo pipefail
source "$(dirname "$0")/common.sh"

extension=tessaryn-test@tessaryn.test

system_bus_config() {
  cat <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$1</listen>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
XML
}

# GSettings for the shell, from a key file: the probe extension on, no animations.
shell_settings() {
  cat <<INI
[org/gnome/shell]
enabled-extensions=['$extension']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
INI
}

shell_started() {
  local answer
  answer=$(gdbus call --session --dest org.tessaryn.TestShell --object-path /org/tessaryn/TestShell \
    --method org.tessaryn.TestShell.Windows 2>/dev/null) || return 1
  [[ "$answer" == *'"overview":false'* ]] && bus_has_owner org.gnome.Mutter.RemoteDesktop
}

start() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: gnome needs the dbus component" >&2
    return 1
  fi
  local home="$dir/gnome-home" runtime="$dir/gnome-runtime" system_bus="$dir/gnome-runtime/system-bus"
  make_user_folder "$home"
  make_user_folder "$runtime"
  mkdir -p "$home/config/glib-2.0/settings" "$home/data/gnome-shell/extensions" "$home/cache"
  shell_settings >"$home/config/glib-2.0/settings/keyfile"
  # Seen once per user, over the first window: "Screen Lock disabled".
  touch "$home/data/gnome-shell/lock-warning-shown"
  cp -r "$here/gnome-test-extension" "$home/data/gnome-shell/extensions/$extension"
  ((EUID != 0)) || chown -R "$test_user" "$home"

  system_bus_config "$system_bus" >"$dir/gnome-system-bus.conf"
  chmod 644 "$dir/gnome-system-bus.conf"
  spawn_as_user "$runtime/system-bus.pid" "$dir/gnome-system-bus.log" \
    dbus-daemon --config-file="$dir/gnome-system-bus.conf" --nofork --nopidfile
  wait_until 10 "the system bus stand-in did not start (see $dir/gnome-system-bus.log)" test -S "$system_bus"

  spawn_as_user "$runtime/gnome-shell.pid" "$dir/gnome-shell.log" env -i PATH="$PATH" HOME="$home" \
    XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" GSETTINGS_BACKEND=keyfile \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$system_bus" \
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland \
    gnome-shell --headless --virtual-monitor 1280x800 --wayland --no-x11 --wayland-display wayland-gn \
    --sm-disable
  # Up to half a minute under load: the shell compiles its styles and loads its JS first.
  wait_until 60 "gnome-shell made no socket (see $dir/gnome-shell.log)" test -S "$runtime/wayland-gn"
  wait_until 60 "gnome-shell did not finish starting (see $dir/gnome-shell.log)" shell_started

  prepare_portal org.freedesktop.impl.portal.desktop.gnome WAYLAND_DISPLAY="$runtime/wayland-gn" \
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
  echo "export WAYLAND_DISPLAY=$runtime/wayland-gn"
  echo "export XDG_CURRENT_DESKTOP=GNOME"
  echo "export XDG_SESSION_DESKTOP=gnome"
  echo "export XDG_SESSION_TYPE=wayland"
  echo "export GNOME_SHELL_LOG=$dir/gnome-shell.log"
}

component_main "$@"
