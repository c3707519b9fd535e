#!/usr/bin/python3
"""tray-host xfce4-panel|waybar [--timeout SECONDS]: starts a real tray host, prints
"READY <pid>" once it hosts, and runs until killed (SIGTERM or SIGINT stop the host too);
exit 1 when it did not come up. A test starts it when it wants the panel to appear,
before or after the program under test.

  xfce4-panel  (X11) one panel along the top with the systray plugin alone, which is both
               an XEmbed tray manager (_NET_SYSTEM_TRAY_S0) and a StatusNotifierItem
               host with a watcher of its own (org.kde.StatusNotifierWatcher); its
               configuration goes to xfconf's folder under XDG_CONFIG_HOME.
  waybar       (sway) a bar along the top with the tray module alone: a StatusNotifierItem
               host with a watcher of its own; no XEmbed."""
import argparse
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PANEL_CHANNEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""
WAYBAR_CONFIG = '{"layer": "top", "position": "top", "height": 32, "modules-right": ["tray"], "tray": {"spacing": 4}}'


def name_has_owner(bus, name):
    return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]


def watcher_has_host(bus):
    if not name_has_owner(bus, "org.kde.StatusNotifierWatcher"):
        return False
    try:
        return bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered")),
                             None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    except GLib.Error:
        return False


def xembed_manager_present():
    """Whether anyone owns the tray selection of screen 0 (_NET_SYSTEM_TRAY_S0)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
    x11.XCloseDisplay(display)
    return owner != 0


def start_panel():
    config = os.path.join(os.environ.get("XDG_CONFIG_HOME", os.path.expanduser("~/.config")),
                          "xfce4/xfconf/xfce-perchannel-xml")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "xfce4-panel.xml"), "w", encoding="utf-8") as out:
        out.write(PANEL_CHANNEL)
    host = subprocess.Popen(["xfce4-panel", "--disable-wm-check"], stdout=subprocess.DEVNULL)
    return host, lambda bus: watcher_has_host(bus) and xembed_manager_present()


def start_waybar(folder):
    config = os.path.join(folder, "config")
    with open(config, "w", encoding="utf-8") as out:
        out.write(WAYBAR_CONFIG)
    host = subprocess.Popen(["waybar", "-c", config], stdout=subprocess.DEVNULL)
    return host, watcher_has_host


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("host", choices=["xfce4-panel", "waybar"])
    parser.add_argument("--timeout", type=float, default=30)
    options = parser.parse_args()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # A stop while the host starts still stops the host (below, in run).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(0))
    with tempfile.TemporaryDirectory(prefix="tray-host-") as folder:
        host, ready = start_panel() if options.host == "xfce4-panel" else start_waybar(folder)
        run(host, ready, bus, options)


def run(host, ready, bus, options):
    """Waits until the host hosts, says so, and stops it whenever this driver stops."""
    try:
        deadline = time.monotonic() + options.timeout
        while not ready(bus):
            if host.poll() is not None or time.monotonic() > deadline:
                sys.exit(f"tray-host: {options.host} did not come up")
            time.sleep(0.1)
        print(f"READY {host.pid}", flush=True)
        host.wait()
    finally:
        if host.poll() is None:
            host.terminate()
            try:
                host.wait(timeout=5)
            except subprocess.TimeoutExpired:
                host.kill()


main()
