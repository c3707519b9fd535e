#!/usr/bin/python3
"""gnome-portal-dialog accept|cancel [--timeout SECONDS]: answers the dialog of
xdg-desktop-portal-gnome (the remote desktop one: "Allow remote interaction", then Share)
the way a person does, by clicking through mutter's remote desktop. Waits for the dialog;
exit 1 when none came, or it was still there after the click."""
import argparse
import sys
import time

from gnome_shell import InputSession, session_bus, shell_state, wait_for_window


def is_portal_dialog(window):
    return window["wm_class"] == "xdg-desktop-portal-gnome"


def settled(bus, dialog):
    """The dialog once it is placed on the screen and has kept its place for half a second
    (it maps before the shell centres it)."""
    geometry = None
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        window = next((w for w in shell_state(bus)["windows"] if w["id"] == dialog["id"]), None)
        if not window:
            sys.exit("gnome-portal-dialog: the dialog went away by itself")
        now = (window["x"], window["y"], window["width"], window["height"])
        # A dialog with a parent window sits against it, maybe at x 0; below the top bar, y is not.
        if now == geometry and window["y"] > 0 and window["focus"]:
            return window
        geometry = now
        time.sleep(0.5)
    sys.exit(f"gnome-portal-dialog: the dialog did not settle: {dialog}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("answer", choices=["accept", "cancel"])
    parser.add_argument("--timeout", type=float, default=20)
    options = parser.parse_args()
    bus = session_bus()
    dialog = wait_for_window(bus, is_portal_dialog, options.timeout)
    if not dialog:
        sys.exit("gnome-portal-dialog: no portal dialog came")
    dialog = settled(bus, dialog)
    # A dialog attached to its parent window (type 4, modal) slides out of the parent's
    # title bar first: clicks during the animation are lost.
    if dialog["type"] == 4:
        time.sleep(1)
    x, y, width = dialog["x"], dialog["y"], dialog["width"]
    def still_open():
        return any(w["id"] == dialog["id"] for w in shell_state(bus)["windows"])

    session = InputSession(bus)
    try:
        button = (x + 50, y + 22) if options.answer == "cancel" else (x + width - 48, y + 22)
        # The header bar holds Cancel and Share; the switch sits in the first row, and Share
        # takes clicks once the switch has turned on.
        switch = options.answer == "accept" and dialog["title"] == "Remote desktop"
        # A busy shell may lose a click: the switch's and Share's are given again while the
        # dialog stays (a switch turned off again by that turns on in the next round).
        for _ in range(4):
            if switch:
                session.click(x + width - 70, y + 74)
                time.sleep(0.5)
            session.click(*button)
            pause = time.monotonic() + 1.5
            while still_open() and time.monotonic() < pause:
                time.sleep(0.1)
            if not still_open():
                break
    finally:
        session.stop()
    if still_open():
        sys.exit("gnome-portal-dialog: the dialog is still open")


main()
