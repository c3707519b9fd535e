#!/usr/bin/env bash
# Test environment component: a Wayland compositor (sway on its headless backend, no
# XWayland) with a 1280x800 output. sway refuses to run as root: as root it runs as the
# unprivileged user TEST_ENV_USER (default tessaryn-test, created once) with a runtime
# folder of its own; programs of the test connect to its socket by path. The test's
# session bus, when the dbus component started first, lets that user in too, so
# commands bound to keys (`swaymsg 'bindsym Mod1+t exec …'`) reach the test's programs.
# Exports WAYLAND_DISPLAY (a socket path), SWAYSOCK and XDG_SESSION_TYPE=wayland.
set -euo pipefail
source "$(dirname "$0")/common.sh"

start() {
  local runtime="$dir/sway-runtime" config="$dir/sway.config"
  make_user_folder "$runtime"
  cat >"$config" <<CONFIG
output HEADLESS-1 resolution 1280x800
xwayland disable
default_border none
focus_follows_mouse no
CONFIG
  chmod 644 "$config"

  spawn_as_user "$runtime/sway.pid" "$dir/sway.log" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"} \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$config"
  wait_until 10 "sway made no sockets (see $dir/sway.log)" \
    bash -c 'compgen -G "$0/wayland-[0-9]" >/dev/null && compgen -G "$0/sway-ipc.*.sock" >/dev/null' "$runtime"
  local socket ipc
  socket=$(compgen -G "$runtime/wayland-[0-9]" | head -n 1)
  ipc=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1)
  wait_until 10 "sway did not answer on $ipc" bash -c 'SWAYSOCK="$0" swaymsg -t get_version >/dev/null 2>&1' "$ipc"
  echo "export WAYLAND_DISPLAY=$socket"
  echo "export SWAYSOCK=$ipc"
  echo "export XDG_SESSION_TYPE=wayland"
}

component_main "$@"
