#!/usr/bin/python3
"""gnome-input ACTION...: keys and the pointer through GNOME Shell's own remote desktop
(org.gnome.Mutter.RemoteDesktop on the session bus), one session for all the actions.

Actions, done in order:
  KEYSYM down|up|tap     a key by its keysym name (Control_L, v, ISO_Level3_Shift, Return)
  type TEXT              each character as its keysym; mutter types only what the active
                         keymap has (é, 中 are dropped on a US keymap)
  move X Y               the pointer to X,Y of the screen
  click X Y              move there and click the left button
  button left|right|middle down|up
  sleep MS
Example: gnome-input click 640 400 Control_L down v tap Control_L up
"""
import sys
import time

from gnome_shell import InputSession, char_keysym, keysym, session_bus

ARITY = {"type": 1, "move": 2, "click": 2, "button": 2, "sleep": 1}


def check(args):
    i = 0
    while i < len(args):
        word, count = args[i], ARITY.get(args[i], 1)
        if i + count >= len(args) or (word not in ARITY and args[i + 1] not in ("down", "up", "tap")):
            sys.exit(f"gnome-input: {word} wants {count} more argument(s)\n{__doc__}")
        if word not in ARITY:
            keysym(word)
        i += count + 1


def run(session, args):
    i = 0
    while i < len(args):
        word = args[i]
        if word == "type":
            for char in args[i + 1]:
                session.key(char_keysym(char), True)
                session.key(char_keysym(char), False)
        elif word == "move":
            session.move(int(args[i + 1]), int(args[i + 2]))
        elif word == "click":
            session.click(int(args[i + 1]), int(args[i + 2]))
        elif word == "button":
            session.button(args[i + 1], args[i + 2] == "down")
        elif word == "sleep":
            time.sleep(int(args[i + 1]) / 1000)
        else:
            sym, how = keysym(word), args[i + 1]
            if how in ("down", "tap"):
                session.key(sym, True)
            if how in ("up", "tap"):
                session.key(sym, False)
        i += ARITY.get(word, 1) + 1


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    check(sys.argv[1:])
    session = InputSession(session_bus())
    try:
        run(session, sys.argv[1:])
    finally:
        session.stop()


main()
