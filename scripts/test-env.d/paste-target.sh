#!/usr/bin/env bash
# Test environment component: a window with a text field to paste into (python3-gi,
# GTK 3), WM_CLASS "PasteTarget", focused. Its text is mirrored into
# $PASTE_TARGET_TEXT after every change. Needs the x11 component, or a Wayland one (sway,
# gnome or kwin: then it runs natively on Wayland with the app_id "paste-target"), and the dbus one when a
# session bus is to be used. Exports PASTE_TARGET_TEXT and PASTE_TARGET_CLASS.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Reads sway's tree on standard input; succeeds when the focused window is the target.
focused_app_id_is_paste_target='
import json, sys
def focused(node):
    if node.get("focused"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = focused(child)
        if found:
            return found
node = focused(json.load(sys.stdin))
sys.exit(0 if node and node.get("app_id") == "paste-target" else 1)
'

start() {
  local text="$dir/paste-target.txt" drivers="$here/../../tests/e2e/real-desktops/drivers"
  rm -f "$text"
  # Debian's interpreter: python3-gi is installed for it, not for other pythons on PATH.
  if [[ -n "${WAYLAND_DISPLAY:-}" && -z "${DISPLAY:-}" ]]; then
    GDK_BACKEND=wayland /usr/bin/python3 "$here/paste_target.py" "$text" >"$dir/paste-target.log" 2>&1 &
    record_pid $!
    wait_until 10 "the paste target did not come up (see $dir/paste-target.log)" test -f "$text"
    case "${XDG_CURRENT_DESKTOP:-}" in
    GNOME) wait_until 10 "the paste target did not get the focus" \
      bash -c '"$0" --wait-focus paste-target --timeout 0 >/dev/null' "$drivers/gnome_windows.py" ;;
    KDE) wait_until 10 "the paste target did not get the focus" \
      bash -c '"$0" --wait-focus paste-target --timeout 0 >/dev/null' "$drivers/kwin_windows.py" ;;
    *) wait_until 10 "the paste target did not get the focus" \
      bash -c 'swaymsg -t get_tree | python3 -c "$0"' "$focused_app_id_is_paste_target" ;;
    esac
  else
    /usr/bin/python3 "$here/paste_target.py" "$text" >"$dir/paste-target.log" 2>&1 &
    record_pid $!
    wait_until 10 "the paste target did not come up (see $dir/paste-target.log)" test -f "$text"
    # In front: the window manager names it as the active window.
    wait_until 10 "the paste target did not get the focus" \
      bash -c 'xprop -id "$(xprop -root _NET_ACTIVE_WINDOW | awk "{print \$NF}")" WM_CLASS 2>/dev/null | grep -q PasteTarget'
  fi
  echo "export PASTE_TARGET_TEXT=$text"
  echo "export PASTE_TARGET_CLASS=PasteTarget"
}

component_main "$@"
