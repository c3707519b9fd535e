#!/usr/bin/python3
"""recording-terminal xterm|xfce4-terminal|foot FILE [TITLE] [-- RECORDER OPTIONS]:
becomes (exec) that terminal, running record_input.py FILE in it: the test then has the
terminal's PID, waits until FILE exists (the recorder is in raw mode then) and reads what
the terminal delivered from FILE. The window's title is TITLE (default "Recorder"); its
class or app id the terminal's usual one (XTerm, Xfce4-terminal, foot). xterm and
xfce4-terminal need DISPLAY, foot a Wayland display."""
import os
import sys

RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "record_input.py")


def command(kind, file, title, options):
    recorder = ["/usr/bin/python3", RECORDER, file, *options]
    if kind == "xterm":
        return ["xterm", "-title", title, "-e", *recorder]
    if kind == "xfce4-terminal":
        # Its own process: no server shared with terminals the test did not start.
        return ["xfce4-terminal", "--disable-server", "--title", title, "--hide-menubar", "-x", *recorder]
    if kind == "foot":
        return ["foot", "--title", title, *recorder]
    sys.exit(f"recording-terminal: no terminal {kind}")


def main():
    args, options = sys.argv[1:], []
    if "--" in args:
        args, options = args[:args.index("--")], args[args.index("--") + 1:]
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    kind, file = args[0], os.path.abspath(args[1])
    argv = command(kind, file, args[2] if len(args) == 3 else "Recorder", options)
    os.execvp(argv[0], argv)


main()
