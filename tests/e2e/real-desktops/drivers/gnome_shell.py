"""What the GNOME drivers share: the shell's window list (from the test extension that
scripts/test-env.d/gnome.sh installs) and an input session of mutter's remote desktop."""
import ctypes
import json
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
_xkb = ctypes.CDLL("libxkbcommon.so.0")
_xkb.xkb_keysym_from_name.restype = ctypes.c_uint32
_xkb.xkb_keysym_from_name.argtypes = [ctypes.c_char_p, ctypes.c_int]


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def keysym(name):
    value = _xkb.xkb_keysym_from_name(name.encode(), 0)
    if value == 0:
        sys.exit(f"gnome-input: no keysym {name}")
    return value


def char_keysym(char):
    # The X rule: Latin-1 keysyms are the code point, the rest 0x01000000 + code point.
    code = ord(char)
    if char == "\n":
        return keysym("Return")
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 + code


def _probe(bus, method):
    answer = bus.call_sync("org.tessaryn.TestShell", "/org/tessaryn/TestShell", "org.tessaryn.TestShell", method,
                           None, None, Gio.DBusCallFlags.NONE, 5000, None)
    return json.loads(answer.unpack()[0])


def shell_state(bus):
    """The extension's JSON: windows (bottom first), focus, stage_key_focus, overview, screen, pointer."""
    return _probe(bus, "Windows")


def focus_history(bus):
    """Every change of the focused window since the shell started, oldest first."""
    return _probe(bus, "FocusHistory")


def wait_for_window(bus, matches, timeout):
    """The first window for which matches(window) holds, polled until timeout; else None."""
    deadline = time.monotonic() + timeout
    while True:
        for window in shell_state(bus)["windows"]:
            if matches(window):
                return window
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


class InputSession:
    """One org.gnome.Mutter.RemoteDesktop session: keysyms, relative pointer, buttons."""

    def __init__(self, bus):
        self.bus = bus
        self.screen = self._screen_size()
        self.path = self._call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                               "CreateSession", None).unpack()[0]
        self._call(self.path, "org.gnome.Mutter.RemoteDesktop.Session", "Start", None)
        # The first key of a fresh session is lost: give it a harmless one.
        self.key(keysym("Shift_L"), True)
        self.key(keysym("Shift_L"), False)
        time.sleep(0.1)

    def _screen_size(self):
        try:
            return shell_state(self.bus)["screen"]
        except GLib.Error:
            return [1280, 800]

    def _call(self, path, interface, method, args):
        return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args, None,
                                  Gio.DBusCallFlags.NONE, 10000, None)

    def _session(self, method, signature, *args):
        self._call(self.path, "org.gnome.Mutter.RemoteDesktop.Session", method, GLib.Variant(signature, args))

    def key(self, sym, pressed):
        self._session("NotifyKeyboardKeysym", "(ub)", sym, pressed)
        time.sleep(0.02)

    def move(self, x, y):
        # Into the bottom-right corner first (the top-left one opens the overview), then back.
        width, height = self.screen
        self._session("NotifyPointerMotionRelative", "(dd)", 10.0 * width, 10.0 * height)
        self._session("NotifyPointerMotionRelative", "(dd)", float(x - width + 1), float(y - height + 1))
        time.sleep(0.05)

    def button(self, name, pressed):
        self._session("NotifyPointerButton", "(ib)", BUTTONS[name], pressed)
        time.sleep(0.05)

    def click(self, x, y):
        self.move(x, y)
        self.button("left", True)
        self.button("left", False)

    def stop(self):
        time.sleep(0.1)
        self._call(self.path, "org.gnome.Mutter.RemoteDesktop.Session", "Stop", None)
