#!/usr/bin/python3
"""portal-keyboard-client KEYSYM...: asks the real desktop portal for a remote desktop
session with a keyboard (CreateSession, SelectDevices, Start, as a program does) and,
once granted, taps each keysym (numbers, e.g. 0x61 for "a") through it. Prints each
answer as "METHOD CODE", then "SENT" or "REFUSED"; exit 0 only when the keys went out."""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PORTAL, PATH, IFACE = "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", \
    "org.freedesktop.portal.RemoteDesktop"
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
sender = bus.get_unique_name()[1:].replace(".", "_")
loop = GLib.MainLoop()


def request(method, token, args):
    path = f"{PATH}/request/{sender}/{token}"
    answer = []

    def on_response(connection, name, object_path, interface, signal, parameters):
        answer.extend(parameters.unpack())
        loop.quit()

    subscription = bus.signal_subscribe(None, "org.freedesktop.portal.Request", "Response", path, None,
                                        Gio.DBusSignalFlags.NONE, on_response)
    bus.call_sync(PORTAL, PATH, IFACE, method, args, None, Gio.DBusCallFlags.NONE, 30000, None)
    loop.run()
    bus.signal_unsubscribe(subscription)
    print(method, answer[0], flush=True)
    return answer


def option(token):
    return {"handle_token": GLib.Variant("s", token)}


def main():
    keysyms = [int(k, 0) for k in sys.argv[1:]]
    code, results = request("CreateSession", "create", GLib.Variant(
        "(a{sv})", ({**option("create"), "session_handle_token": GLib.Variant("s", "probe")},)))
    session = results.get("session_handle") if code == 0 else None
    if session:
        code, _ = request("SelectDevices", "select",
                          GLib.Variant("(oa{sv})", (session, {**option("select"), "types": GLib.Variant("u", 1)})))
    if session and code == 0:
        code, _ = request("Start", "start", GLib.Variant("(osa{sv})", (session, "", option("start"))))
    if not session or code != 0:
        print("REFUSED", flush=True)
        sys.exit(1)
    for keysym in keysyms:
        for pressed in (1, 0):
            bus.call_sync(PORTAL, PATH, IFACE, "NotifyKeyboardKeysym",
                          GLib.Variant("(oa{sv}iu)", (session, {}, keysym, pressed)), None, Gio.DBusCallFlags.NONE,
                          5000, None)
    print("SENT", flush=True)


main()
