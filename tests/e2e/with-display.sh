#!/usr/bin/env bash
# Runs a command inside a private desktop session: a D-Bus session bus, Xvfb with the
# openbox window manager, and temporary XDG folders. Every process started here is
# stopped by its PID when the command ends; the command's exit status is returned.
#
#     tests/e2e/with-display.sh build/debug/src/app/tessaryn
set -uo pipefail

session=$(mktemp -d "${TMPDIR:-/tmp}/tessaryn-session.XXXXXX")
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    local pid=${pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$session"
}
trap stop_all EXIT

wait_for() { # tries command for up to 10 s
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "with-display: gave up waiting for: $*" >&2
  return 1
}

export HOME="$session/home" XDG_RUNTIME_DIR="$session/run" XDG_CONFIG_HOME="$session/config" \
  XDG_DATA_HOME="$session/data" XDG_CACHE_HOME="$session/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

dbus-daemon --session --nofork --nopidfile --address="unix:path=$session/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session/bus"
wait_for dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus org.freedesktop.DBus.GetId || exit 1

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 "${TESSARYN_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 display_number <&"$display_fd" || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || exit 1
if [[ -n "${TESSARYN_COMPOSITOR:-}" ]]; then
  xcompmgr -n >/dev/null 2>&1 &
  pids+=($!)
fi

"$@"
