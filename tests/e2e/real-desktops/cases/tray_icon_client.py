#!/usr/bin/python3
"""tray-icon-client sni|xembed: a tray icon as other programs make them, for the tray
hosts' smoke tests: "sni" a StatusNotifierItem through libayatana-appindicator (it
registers when a watcher appears), "xembed" a GtkStatusIcon (it docks when a tray manager
appears). Prints READY once its icon exists; runs until killed."""
import sys
import warnings

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

kind = sys.argv[1] if len(sys.argv) == 2 else sys.exit(__doc__)
if kind == "sni":
    gi.require_version("AyatanaAppIndicator3", "0.1")
    from gi.repository import AyatanaAppIndicator3 as Indicator  # noqa: E402

    icon = Indicator.Indicator.new("tray-probe", "dialog-information", Indicator.IndicatorCategory.APPLICATION_STATUS)
    icon.set_status(Indicator.IndicatorStatus.ACTIVE)
    menu = Gtk.Menu()
    menu.append(Gtk.MenuItem(label="Probe"))
    menu.show_all()
    icon.set_menu(menu)
else:
    warnings.simplefilter("ignore")  # GtkStatusIcon is deprecated, and still what XEmbed programs use
    icon = Gtk.StatusIcon.new_from_icon_name("dialog-warning")
    icon.set_title("tray-probe")
    icon.set_name("tray-probe")
    icon.set_visible(True)
GLib.idle_add(lambda: print("READY", flush=True))
Gtk.main()
