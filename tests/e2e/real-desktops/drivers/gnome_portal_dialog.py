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
    x, y, width = dialog["x"], dialog["y"], dialog["width"]
    session = InputSession(bus)
    try:
        if options.answer == "cancel":
            session.click(x + 50, y + 22)
        else:
            # The header bar holds Cancel and Share; the switch sits in the first row.
            if dialog["title"] == "Remote desktop":
                session.click(x + width - 70, y + 74)
                time.sleep(0.3)
            session.click(x + width - 48, y + 22)
    finally:
        session.stop()
    deadline = time.monotonic() + 5
    while any(w["id"] == dialog["id"] for w in shell_state(bus)["windows"]):
        if time.monotonic() > deadline:
            sys.exit("gnome-portal-dialog: the dialog is still open")
        time.sleep(0.1)


main()
