#!/usr/bin/env bash
# Test environment component: a window with a text field to paste into (python3-gi,
# GTK 3), WM_CLASS "PasteTarget", focused. Its text is mirrored into
# $PASTE_TARGET_TEXT after every change. Needs the x11 component (and the dbus one when
# a session bus is to be used). Exports PASTE_TARGET_TEXT and PASTE_TARGET_CLASS.
set -euo pipefail
source "$(dirname "$0")/common.sh"

start() {
  local text="$dir/paste-target.txt"
  rm -f "$text"
  # Debian's interpreter: python3-gi is installed for it, not for other pythons on PATH.
  /usr/bin/python3 "$here/paste_target.py" "$text" >"$dir/paste-target.log" 2>&1 &
  record_pid $!
  wait_until 10 "the paste target did not come up (see $dir/paste-target.log)" test -f "$text"
  # In front: the window manager names it as the active window.
  wait_until 10 "the paste target did not get the focus" \
    bash -c 'xprop -id "$(xprop -root _NET_ACTIVE_WINDOW | awk "{print \$NF}")" WM_CLASS 2>/dev/null | grep -q PasteTarget'
  echo "export PASTE_TARGET_TEXT=$text"
  echo "export PASTE_TARGET_CLASS=PasteTarget"
}

component_main "$@"
