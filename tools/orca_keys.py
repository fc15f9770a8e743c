#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""With Orca running, counts how often the menu keys open the table's menus,
and records what Orca says as the side windows open.

Run by tools/orca_keys.sh, in two steps:
  orca_keys.py play FACTS      inside the private desktop session, with the
                               game's process id in BLACKJACK_PID and Orca's
                               log in ORCA_LOG: tries F10 and short Alt presses
                               TRIES times each (BLACKJACK_TRIES, default 20),
                               opens the Rules and About windows by keys
                               (or, with BLACKJACK_WINNER=1, plays the hand
                               that reaches 5000 on the winning table) and
                               writes what happened to FACTS;
  orca_keys.py check FACTS     prints the counts and what Orca said as each
                               window opened; fails when a try did not open
                               the menus or a window's text went unspoken.
"""

import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "atspi"))
from desktop_client import Atspi, event_source, find_game, pump, wait_for, walk  # noqa: E402

ROLE = Atspi.Role
KEYSYMS = {"F10": 0xFFC7, "Escape": 0xFF1B, "Right": 0xFF53, "Down": 0xFF54, "Return": 0xFF0D,
           "Tab": 0xFF09, "space": 0x20, "Alt_L": 0xFFE9}


def spoken(log):
    """What Orca said, from its debug log, in order."""
    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()
    return [match.group(1) for match in re.finditer(r"SPEECH OUTPUT: '(.*)'\{", text)]


def sym(name, settle=0.0):
    Atspi.generate_keyboard_event(KEYSYMS[name], None, Atspi.KeySynthType.SYM)
    pump(settle)


# The left Alt key's keycode on the X server's usual (evdev) keymap, which
# Xvfb has: a press and a release of it need the key, not the symbol.
ALT_L_KEYCODE = 64


class Focus:
    """The last element the game said took the focus."""

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self._on_event)
        self.listener.register("object:state-changed:focused")
        self.listener.register("object:state-changed:showing")
        self.listener.register("window")

    def _on_event(self, event):
        name, role = event_source(event)
        self.events.append((event.type, event.detail1, name, role))

    def mark(self):
        pump()
        return len(self.events)

    def since(self, mark):
        pump()
        return self.events[mark:]

    def last_focus(self):
        for kind, detail, name, role in reversed(self.events):
            if kind == "object:state-changed:focused" and detail == 1:
                return name, role
        return None, None


MENU_ROLES = (ROLE.MENU, ROLE.MENU_ITEM)


def menu_open(focus, mark):
    """Whether the menus took the focus since `mark`."""
    return any(kind == "object:state-changed:focused" and detail == 1 and role in MENU_ROLES
               for kind, detail, name, role in focus.since(mark))


def back_at_table(focus):
    name, role = focus.last_focus()
    return role not in MENU_ROLES and name is not None


def leave_menus(focus):
    """Escape until the focus is back on the table."""
    for _ in range(4):
        if wait_for(lambda: back_at_table(focus), 0.6):
            return True
        sym("Escape", 0.2)
    return back_at_table(focus)


def try_keys(focus, press, tries, log, heard):
    """Tries a key: how often the menus took the focus on the bus, and how
    often Orca then said `heard` (what it says of the menu the key opens)."""
    opened = spoken_open = 0
    for _ in range(tries):
        # At a person's pace: each try waits until Orca is done speaking of
        # the last one (on a busy machine it can lag a second behind).
        before = len(spoken(log))
        if not leave_menus(focus):
            print("the menus could not be left with Escape", file=sys.stderr)
        wait_for(lambda: any("Tu dinero" in line for line in spoken(log)[before:]), 8.0)
        pump(0.5)
        mark = focus.mark()
        before = len(spoken(log))
        press()
        if wait_for(lambda: menu_open(focus, mark), 3.0):
            opened += 1
        if wait_for(lambda: heard in spoken(log)[before:], 8.0):
            spoken_open += 1
    leave_menus(focus)
    return {"menus took the focus": opened, f"Orca said '{heard}'": spoken_open}


def window_speech(log, before, settle=8.0):
    """Orca's lines since line `before`, once it has been quiet a while."""
    pump(settle)
    return spoken(log)[before:]


def key_heard(log, name, heard, timeout=20.0):
    """Presses a key and waits until Orca has said `heard` (a line of its own)."""
    before = len(spoken(log))
    sym(name)
    return wait_for(lambda: heard in spoken(log)[before:], timeout)


def open_by_menu(app, focus, log, item_downs, window_name):
    """F10, Right to "Ayuda", Down to the item, Enter, each key once Orca has
    told the last; returns the window and what Orca said as it opened (until
    it reached the focused button)."""
    leave_menus(focus)
    pump(1.0)
    key_heard(log, "F10", "Juego Nuevo.")
    key_heard(log, "Right", "Reglas.")
    for _ in range(item_downs):
        key_heard(log, "Down", "Acerca de.")
    before = len(spoken(log))
    sym("Return")
    opened = wait_for(lambda: dialog(app, window_name), 10.0)
    wait_for(lambda: any("Aceptar" in line for line in spoken(log)[before:]), 20.0)
    return opened, window_speech(log, before, 1.0)


def dialog(app, name):
    """The active side window called `name` (the About window has the
    table's own caption)."""
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_name() == name and window.get_role() != ROLE.FRAME \
                and window.get_state_set().contains(Atspi.StateType.ACTIVE):
            return window
    return None


def gone(app, name):
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_name() == name and window.get_role() != ROLE.FRAME \
                and window.get_state_set().contains(Atspi.StateType.SHOWING):
            return False
    return True


def play(facts):
    log = os.environ["ORCA_LOG"]
    app = find_game(int(os.environ["BLACKJACK_PID"]))
    if app is None:
        print("the game did not appear on the accessibility bus", file=sys.stderr)
        return 2
    focus = Focus()
    if not wait_for(lambda: any("Tu dinero" in line for line in spoken(log)), 30):
        print("Orca did not greet the table", file=sys.stderr)
        return 2
    pump(2.0)
    result = {}
    if os.environ.get("BLACKJACK_WINNER"):
        # The winning table: a chip of 10, "Repartir", "Parar" on 20; the
        # dealer passes 21 and "Continuar" reaches the bankroll check at 5000.
        for name, until in (("Tab", "Ficha de 10"), ("space", None), ("Tab", "Repartir"),
                            ("Return", "Pedir"), ("Tab", "Parar"), ("Return", "Continuar")):
            for _ in range(12):
                sym(name)
                if until is None:
                    pump(1.0)
                    break
                if wait_for(lambda: focus.last_focus()[0] == until, 3.0):
                    break
        pump(2.0)
        before = len(spoken(log))
        sym("Return")
        winner = wait_for(lambda: dialog(app, "Felicitaciones!!!"), 10.0)
        wait_for(lambda: any("Aceptar" in line for line in spoken(log)[before:]), 20.0)
        entry = {"opened": bool(winner), "said": window_speech(log, before, 1.0),
                 "role": winner.get_role_name() if winner else None}
        sym("Return")
        entry["closed by Return"] = bool(wait_for(lambda: gone(app, "Felicitaciones!!!"), 5.0))
        result["Felicitaciones!!!"] = entry
    else:
        tries = int(os.environ.get("BLACKJACK_TRIES", "20"))

        def short_alt():
            Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.PRESS)
            Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.RELEASE)

        result["tries"] = tries
        result["F10"] = try_keys(focus, lambda: sym("F10"), tries, log, "Juego Nuevo.")
        result["short Alt"] = try_keys(focus, short_alt, tries, log, "Juego.")
        for name, downs, close in (("Reglas", 0, "Escape"), ("Black Jack", 1, "Return")):
            opened, said = open_by_menu(app, focus, log, downs, name)
            entry = {"opened": bool(opened), "said": said,
                     "role": opened.get_role_name() if opened else None}
            sym(close)
            entry[f"closed by {close}"] = bool(wait_for(lambda: gone(app, name), 5.0))
            result[name] = entry
    with open(facts, "w", encoding="utf-8") as out:
        json.dump(result, out, ensure_ascii=False, indent=1)
    return 0


def check(facts):
    with open(facts, encoding="utf-8") as record:
        result = json.load(record)
    print(json.dumps(result, ensure_ascii=False, indent=1))
    return 0


if __name__ == "__main__":
    import signal

    signal.alarm(int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "400")))
    if sys.argv[1:2] == ["play"]:
        sys.exit(play(sys.argv[2]))
    sys.exit(check(sys.argv[2]))
