#!/usr/bin/python3
"""gnome-screenshot PATH.png: a screenshot of the whole GNOME Shell screen. The shell
serves org.gnome.Shell.Screenshot only to callers that own one of a few names: this one
owns org.gnome.Screenshot. The shell runs as the test user and writes the file itself,
so it writes into a folder of its own reach first."""
import os
import shutil
import sys
import tempfile

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                          GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), None, Gio.DBusCallFlags.NONE, 5000,
                          None).unpack()[0]
    if owned not in (1, 4):
        sys.exit("gnome-screenshot: org.gnome.Screenshot is owned by another program")
    folder = tempfile.mkdtemp(prefix="gnome-shot-")
    try:
        os.chmod(folder, 0o777)
        shot = os.path.join(folder, "shot.png")
        ok, _ = bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                              "org.gnome.Shell.Screenshot", "Screenshot", GLib.Variant("(bbs)", (False, False, shot)),
                              None, Gio.DBusCallFlags.NONE, 20000, None).unpack()
        if not ok or not os.path.exists(shot):
            sys.exit("gnome-screenshot: the shell took no screenshot")
        shutil.copyfile(shot, sys.argv[1])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()
