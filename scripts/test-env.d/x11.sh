#!/usr/bin/env bash
# Test environment component: an X server (Xvfb), a window manager that keeps
# _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST (openbox), and a compositor when one is
# installed (real transparency for the HUD). Exports DISPLAY.
# Options: TEST_ENV_SCREEN (default 1280x800x24), TEST_ENV_COMPOSITOR=0 to go without one.
set -euo pipefail
source "$(dirname "$0")/common.sh"

start() {
  local fifo="$dir/x11.displayfd" number
  rm -f "$fifo" && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${TEST_ENV_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
  record_pid $!
  read -r -t 10 number <"$fifo" || { echo "test-env: Xvfb did not start (see $dir/xvfb.log)" >&2; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$number"

  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  record_pid $!
  wait_until 10 "openbox did not take the screen" \
    bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'

  if [[ "${TEST_ENV_COMPOSITOR:-1}" != 0 ]] && command -v xcompmgr >/dev/null; then
    xcompmgr -n >"$dir/xcompmgr.log" 2>&1 &
    record_pid $!
  fi
  echo "export DISPLAY=$DISPLAY"
}

component_main "$@"
