#!/usr/bin/python3
"""gnome-windows [--wait-focus WM_CLASS] [--timeout SECONDS] [--focus-history]: GNOME Shell's windows, from
the test extension the gnome component installs (org.tessaryn.TestShell). Prints one JSON
document: {"windows": [{id, title, wm_class, app_id, gtk_application_id, pid, client,
type, focus, minimized, x, y, width, height}, ...] (stacking order, bottom first),
"focus": id or null, "stage_key_focus": the shell's own actor holding the keys or null,
"overview": bool, "screen": [w, h]}.
With --focus-history it prints every change of the focused window since the shell
started instead: [{id, title, wm_class, ..., time_ms}] ({"id": null} where no window had
it), so a test can tell that a window never had the focus, even for a moment.
With --wait-focus it waits until a window of that WM_CLASS (or app id) has the keyboard
focus and prints that window only; exit 1 when the time runs out."""
import argparse
import json
import sys

from gnome_shell import focus_history, session_bus, shell_state, wait_for_window


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wait-focus")
    parser.add_argument("--timeout", type=float, default=10)
    parser.add_argument("--focus-history", action="store_true")
    options = parser.parse_args()
    bus = session_bus()
    if options.focus_history:
        print(json.dumps(focus_history(bus)))
        return
    if not options.wait_focus:
        print(json.dumps(shell_state(bus)))
        return
    window = wait_for_window(bus, lambda w: w["focus"] and options.wait_focus in (w["wm_class"], w["app_id"]),
                             options.timeout)
    print(json.dumps(window or shell_state(bus)))
    sys.exit(0 if window else 1)


main()
