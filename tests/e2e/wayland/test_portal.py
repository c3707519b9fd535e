#!/usr/bin/python3
"""A desktop portal for tests: org.freedesktop.portal.Desktop on the session bus with the
GlobalShortcuts and RemoteDesktop interfaces as xdg-desktop-portal documents them (the
interface files come from xdg-desktop-portal-dev; RemoteDesktop's restore tokens as its
version 2 adds them). Every call is written to $TEST_PORTAL_RECORD as one JSON line.
$TEST_PORTAL_MODE says how it answers requests: "answer", "refuse" (response 2), "silent"
(never), "reject-token" (answers, but refuses to start a session restored from a token), or
"bind-none" (BindShortcuts answers success with no shortcut bound, as KDE Plasma 5.27 does
for shortcuts its session was not created with).
SIGUSR1 presses the last bound shortcut: Activated, then Deactivated. Prints READY once it
owns the name.
"""
import os
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

record_path, mode = os.environ["TEST_PORTAL_RECORD"], os.environ.get("TEST_PORTAL_MODE", "answer")
PATH = "/org/freedesktop/portal/desktop"


def interface(name):
    with open(f"/usr/share/dbus-1/interfaces/{name}.xml", encoding="utf-8") as f:
        return Gio.DBusNodeInfo.new_for_xml(f.read()).interfaces[0]


shortcuts_info = interface("org.freedesktop.portal.GlobalShortcuts")
remote_info = interface("org.freedesktop.portal.RemoteDesktop")
request_info = Gio.DBusNodeInfo.new_for_xml(
    """<node><interface name="org.freedesktop.portal.Request"><method name="Close"/>
    <signal name="Response"><arg type="u" name="response"/><arg type="a{sv}" name="results"/></signal>
    </interface></node>""").interfaces[0]
session_info = Gio.DBusNodeInfo.new_for_xml(
    """<node><interface name="org.freedesktop.portal.Session"><method name="Close"/></interface></node>""").interfaces[0]

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bound = {}  # session -> shortcut ids
sessions = {}  # session path -> its registration, until closed
restored = {}  # session -> the restore token it was given
issued_token = "token-1"


def record(entry):
    with open(record_path, "a", encoding="utf-8") as out:
        out.write(json.dumps(entry) + "\n")


def object_path(kind, sender, token):
    return f"{PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"


def on_session_call(connection, sender, path, interface, method, parameters, invocation):
    record({"method": "Session." + method, "session": path})
    bound.pop(path, None)
    invocation.return_value(None)
    if method == "Close" and path in sessions:
        bus.unregister_object(sessions.pop(path))


def export_session(path):
    """A session object at its path; a token used again after Close gets a new one."""
    if path in sessions:
        bus.unregister_object(sessions.pop(path))
    sessions[path] = bus.register_object(path, session_info, on_session_call, None, None)


def respond(path, code, results):
    def emit():
        bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False
    if mode == "silent":
        return
    GLib.timeout_add(20, emit)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    args = parameters.unpack()
    if method == "CreateSession":
        options = args[0]
        request = object_path("request", sender, options["handle_token"])
        session = object_path("session", sender, options["session_handle_token"])
        record({"method": method, "options": options})
        export_session(session)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if mode == "refuse":
            respond(request, 2, {})
        else:
            respond(request, 0, {"session_handle": GLib.Variant("o", session)})
    elif method == "BindShortcuts":
        session, shortcuts, parent, options = args
        request = object_path("request", sender, options["handle_token"])
        record({"method": method, "session": session, "shortcuts": shortcuts, "parent_window": parent})
        bound[session] = [shortcut_id for shortcut_id, _ in shortcuts]
        invocation.return_value(GLib.Variant("(o)", (request,)))
        results = [(i, {"description": GLib.Variant("s", d.get("description", "")),
                        "trigger_description": GLib.Variant("s", d.get("preferred_trigger", ""))})
                   for i, d in shortcuts]
        if mode == "bind-none":
            bound[session], results = [], []
        respond(request, 0, {"shortcuts": GLib.Variant("a(sa{sv})", results)})
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)


def on_remote_call(connection, sender, path, interface, method, parameters, invocation):
    args = parameters.unpack()
    if method == "CreateSession":
        options = args[0]
        request = object_path("request", sender, options["handle_token"])
        session = object_path("session", sender, options["session_handle_token"])
        record({"method": "RemoteDesktop.CreateSession"})
        export_session(session)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if mode == "refuse":
            respond(request, 2, {})
        else:
            respond(request, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "SelectDevices":
        session, options = args
        request = object_path("request", sender, options["handle_token"])
        record({"method": "RemoteDesktop.SelectDevices", "options": options})
        if "restore_token" in options:
            restored[session] = options["restore_token"]
        invocation.return_value(GLib.Variant("(o)", (request,)))
        respond(request, 0, {})
    elif method == "Start":
        session, parent, options = args
        request = object_path("request", sender, options["handle_token"])
        record({"method": "RemoteDesktop.Start"})
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if mode == "reject-token" and session in restored:
            respond(request, 2, {})
        else:
            respond(request, 0, {"devices": GLib.Variant("u", 1), "restore_token": GLib.Variant("s", issued_token)})
    elif method == "NotifyKeyboardKeysym":
        session, options, keysym, state = args
        record({"method": "RemoteDesktop.NotifyKeyboardKeysym", "keysym": keysym, "state": state})
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", method)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1) if name == "version" else None


def press():
    for session, ids in bound.items():
        if ids:
            for name in ("Activated", "Deactivated"):
                bus.emit_signal(None, PATH, shortcuts_info.name, name,
                                GLib.Variant("(osta{sv})", (session, ids[-1], 0, {})))
            record({"pressed": ids[-1]})
    return True


bus.register_object(PATH, shortcuts_info, on_call, on_property, None)
bus.register_object(PATH, remote_info, on_remote_call, on_property, None)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, press)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("READY", flush=True), lambda *a: sys.exit(1))
GLib.MainLoop().run()
