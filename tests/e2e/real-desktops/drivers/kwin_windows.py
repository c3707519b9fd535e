#!/usr/bin/python3
"""kwin-windows [--wait-focus CLASS] [--timeout SECONDS]: KWin's windows, read by a KWin
script (loaded through org.kde.KWin /Scripting) that hands them back over the session bus.
Prints one JSON document: {"windows": [{caption, resource_class, resource_name,
desktop_file, pid, active, minimized, normal, dialog, x, y, width, height, id}, ...]
(oldest first), "active": the active window's caption or null}.
With --wait-focus it waits until a window whose resource class, resource name or desktop
file is CLASS is the active one and prints that window only; exit 1 when the time runs
out."""
import argparse
import json
import os
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SCRIPT = """
const windows = workspace.clientList().map(w => ({
    caption: w.caption, resource_class: String(w.resourceClass), resource_name: String(w.resourceName),
    desktop_file: w.desktopFileName, pid: w.pid, active: w.active, minimized: w.minimized,
    normal: w.normalWindow, dialog: w.dialog, id: String(w.internalId),
    x: w.frameGeometry.x, y: w.frameGeometry.y, width: w.frameGeometry.width, height: w.frameGeometry.height,
}));
const active = workspace.activeClient;
callDBus("%(sender)s", "/org/tessaryn/KWinReport", "org.tessaryn.KWinReport", "Report",
         JSON.stringify({windows: windows, active: active ? active.caption : null}));
"""
REPORT = Gio.DBusNodeInfo.new_for_xml("""<node><interface name="org.tessaryn.KWinReport">
  <method name="Report"><arg type="s" direction="in"/></method></interface></node>""").interfaces[0]


def kwin(bus, path, interface, method, args, signature=None):
    return bus.call_sync("org.kde.KWin", path, interface, method, args,
                         GLib.VariantType(signature) if signature else None, Gio.DBusCallFlags.NONE, 10000, None)


def read_windows(bus):
    """Runs the script once and returns what it reported."""
    reports = []

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        reports.append(json.loads(parameters.unpack()[0]))
        invocation.return_value(None)

    registration = bus.register_object("/org/tessaryn/KWinReport", REPORT, on_call, None, None)
    folder = tempfile.mkdtemp(prefix="kwin-script-")
    os.chmod(folder, 0o755)  # KWin runs as the test user and reads the file itself
    path = os.path.join(folder, "report.js")
    with open(path, "w", encoding="utf-8") as out:
        out.write(SCRIPT % {"sender": bus.get_unique_name()})
    os.chmod(path, 0o644)
    plugin = f"tessaryn-report-{os.getpid()}-{time.monotonic_ns()}"
    try:
        script_id = kwin(bus, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                         GLib.Variant("(ss)", (path, plugin))).unpack()[0]
        kwin(bus, f"/{script_id}", "org.kde.kwin.Script", "run", None)
        context, deadline = GLib.MainContext.default(), time.monotonic() + 10
        while not reports and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)
    finally:
        kwin(bus, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", GLib.Variant("(s)", (plugin,)))
        bus.unregister_object(registration)
        os.unlink(path)
        os.rmdir(folder)
    if not reports:
        sys.exit("kwin-windows: the script reported nothing")
    return reports[0]


def is_active(window, name):
    return window["active"] and name in (window["resource_class"], window["resource_name"], window["desktop_file"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wait-focus")
    parser.add_argument("--timeout", type=float, default=10)
    options = parser.parse_args()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    state = read_windows(bus)
    if not options.wait_focus:
        print(json.dumps(state))
        return
    deadline = time.monotonic() + options.timeout
    while True:
        window = next((w for w in state["windows"] if is_active(w, options.wait_focus)), None)
        if window:
            print(json.dumps(window))
            return
        if time.monotonic() > deadline:
            print(json.dumps(state))
            sys.exit(1)
        time.sleep(0.2)
        state = read_windows(bus)


main()
