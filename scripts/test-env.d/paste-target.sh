#!/usr/bin/env bash
# Test environment component: a window with a text field to paste into (python3-gi,
# GTK 3), WM_CLASS "PasteTarget", focused. Its text is mirrored into
# $PASTE_TARGET_TEXT after every change. Needs the x11 component (and a D-Bus session
# bus when one is to be used).
#
#   paste-target.sh start DIR   prints PASTE_TARGET_TEXT and PASTE_TARGET_CLASS
#   paste-target.sh stop DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
action="$1" dir="$2"

case "$action" in
start)
  text="$dir/paste-target.txt"
  rm -f "$text"
  # Debian's interpreter: python3-gi is installed for it, not for other pythons on PATH.
  /usr/bin/python3 "$here/paste_target.py" "$text" >"$dir/paste-target.log" 2>&1 &
  record_pid paste-target "$dir" $!
  wait_until 10 "the paste target did not come up (see $dir/paste-target.log)" test -f "$text"
  # In front: the window manager names it as the active window.
  wait_until 10 "the paste target did not get the focus" \
    bash -c 'xprop -id "$(xprop -root _NET_ACTIVE_WINDOW | awk "{print \$NF}")" WM_CLASS 2>/dev/null | grep -q PasteTarget'
  echo "export PASTE_TARGET_TEXT=$text"
  echo "export PASTE_TARGET_CLASS=PasteTarget"
  ;;
stop)
  stop_pids paste-target "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
