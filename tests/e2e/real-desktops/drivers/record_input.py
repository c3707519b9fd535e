#!/usr/bin/python3
"""record-input FILE [--no-bracketed-paste]: the command to run inside a terminal under
test. Puts the terminal in raw mode (no line editing, no signals, no literal-next: every
byte arrives as sent), turns on bracketed paste as shells do (a paste then arrives as
ESC [200~ TEXT ESC [201~; --no-bracketed-paste leaves it off), creates FILE once ready,
and appends every byte the terminal delivers to FILE, flushed at once. Runs until it is
killed or its terminal closes."""
import os
import sys
import termios
import tty


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    bracketed = "--no-bracketed-paste" not in sys.argv
    tty.setraw(sys.stdin.fileno(), termios.TCSANOW)
    if bracketed:
        os.write(sys.stdout.fileno(), b"\x1b[?2004h")
    os.write(sys.stdout.fileno(), b"recording input\r\n")
    with open(args[0], "ab", buffering=0) as out:
        while True:
            try:
                data = os.read(sys.stdin.fileno(), 4096)
            except OSError:
                return
            if not data:
                return
            out.write(data)


main()
