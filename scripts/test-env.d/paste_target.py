#!/usr/bin/python3
"""A window with one text field to paste into. Every change of the field's text is
written to the file given as the first argument (replaced whole), so a test can read
what was pasted. The window's WM_CLASS is "PasteTarget"."""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

out_path = sys.argv[1]


def save(buffer):
    start, end = buffer.get_bounds()
    temporary = out_path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(buffer.get_text(start, end, True))
    os.replace(temporary, out_path)


GLib.set_prgname("paste-target")
Gdk_class = "PasteTarget"
window = Gtk.Window(title="Paste target")
window.set_wmclass("paste-target", Gdk_class)
window.set_default_size(480, 200)
view = Gtk.TextView()
view.get_buffer().connect("changed", save)
window.add(view)
window.connect("destroy", Gtk.main_quit)
window.show_all()
window.present()
view.grab_focus()
save(view.get_buffer())
Gtk.main()
