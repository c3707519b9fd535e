#!/usr/bin/python3
"""kglobalaccel-components [COMPONENT]: what KDE's global shortcut service (kglobalaccel,
served by KWin on the session bus) holds, as one JSON document:
[{"component": unique name, "friendly": its name, "actions": [{"action", "friendly",
"keys": the active keys, "default_keys": the defaults}]}]. A key is shown as Qt writes it
("Meta+Alt+D", "Alt+F1"); an action registered only with a default key has "keys": [].
With COMPONENT only that one; exit 1 when it is not there."""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

MODIFIERS = [(0x10000000, "Meta"), (0x04000000, "Ctrl"), (0x08000000, "Alt"), (0x02000000, "Shift")]
SPECIAL = {0x01000000: "Esc", 0x01000001: "Tab", 0x01000004: "Return", 0x01000005: "Enter", 0x01000007: "Del",
           0x01000010: "Home", 0x01000011: "End", 0x01000012: "Left", 0x01000013: "Up", 0x01000014: "Right",
           0x01000015: "Down", 0x01000020: "Shift", 0x01000021: "Ctrl", 0x01000022: "Meta", 0x01000023: "Alt",
           0x01001103: "AltGr", 0x20: "Space"}


def key_text(code):
    """One Qt key code (key | modifier bits) as Qt's portable text."""
    parts = [name for bit, name in MODIFIERS if code & bit]
    key = code & ~0xFE000000
    if 0x01000030 <= key <= 0x01000052:
        parts.append(f"F{key - 0x01000030 + 1}")
    elif key in SPECIAL:
        parts.append(SPECIAL[key])
    elif 0 < key < 0x01000000:
        parts.append(chr(key))
    elif key:
        parts.append(hex(key))
    return "+".join(parts)


def call(bus, path, interface, method, args=None):
    return bus.call_sync("org.kde.kglobalaccel", path, interface, method, args, None, Gio.DBusCallFlags.NONE, 10000,
                         None).unpack()


def components(bus):
    found = []
    for path in call(bus, "/kglobalaccel", "org.kde.KGlobalAccel", "allComponents")[0]:
        infos = call(bus, path, "org.kde.kglobalaccel.Component", "allShortcutInfos")[0]
        unique = call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.kglobalaccel.Component", "uniqueName")))[0]
        friendly = call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.kde.kglobalaccel.Component", "friendlyName")))[0]
        # Each info: action, its name, component, its name, context, its name, keys, defaults.
        actions = [{"action": info[0], "friendly": info[1], "keys": [key_text(k) for k in info[6] if k],
                    "default_keys": [key_text(k) for k in info[7] if k]} for info in infos]
        found.append({"component": unique, "friendly": friendly, "actions": actions})
    return found


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    held = components(bus)
    if len(sys.argv) > 1:
        held = [c for c in held if c["component"] == sys.argv[1]]
        if not held:
            print("[]")
            sys.exit(1)
    print(json.dumps(held))


main()
