#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The menus and the side windows by real key events, checked through the
desktop's accessibility bus.

    menus_and_windows.py table    the game: the menus open by F10 and by Alt
                                  pressed alone (short presses), the Rules and
                                  About windows open from them by keys, are
                                  dialogs whose text a reader reads as they
                                  open, and close by keys (Escape closes the
                                  Rules window, not the About window; Enter
                                  presses the focused "Aceptar").
    menus_and_windows.py winner   the winning table (tools/winning_table.cpp):
                                  a hand played by keys reaches 5000, the
                                  winner window opens as a dialog with its
                                  text, holding the focus, and Enter on its
                                  "Aceptar" closes it.

Run inside tests/atspi/desktop_session.sh, which starts the program; its
process id is in BLACKJACK_PID. Exits 0 when every check passed, 1 when one
failed (each failure is printed), 2 when the program could not be reached.
"""

import os
import sys

from desktop_client import Atspi, GLib, check, find_game, key, pump, tap_alt, verdict, wait_for, walk

ROLE = Atspi.Role
STATE = Atspi.StateType
TRIES = 8
RULES_START = "Primero se hace una apuesta y luego se presiona el bóton \"Repartir\""

class Focus:
    """Every element the program says took the focus, as a reader hears it."""

    def __init__(self):
        self.log = []
        # The role of what holds each focused element: a menu bar, an open
        # menu, a window.
        self.parents = []
        self.listener = Atspi.EventListener.new(self._on_event)
        self.listener.register("object:state-changed:focused")

    def _on_event(self, event):
        if event.detail1 != 1:
            return
        try:
            source = event.source
            parent = source.get_parent()
            self.log.append((source.get_name(), source.get_role()))
            self.parents.append(parent.get_role() if parent else None)
        except GLib.Error:
            pass

    def mark(self):
        pump()
        return len(self.log)

    def last(self, since=0):
        pump()
        return self.log[-1] if len(self.log) > since else (None, None)

    def last_parent(self):
        return self.parents[-1] if self.parents else None


def window(app, name, role):
    """The program's showing window of that name and role, or None."""
    for i in range(app.get_child_count()):
        node = app.get_child_at_index(i)
        if node is not None and node.get_name() == name and node.get_role() == role \
                and node.get_state_set().contains(STATE.SHOWING):
            return node
    return None


def active(node):
    return node is not None and node.get_state_set().contains(STATE.ACTIVE)


def read_on_open(dialog):
    """What a reader reads of a dialog as it opens, besides its title: its
    text labels (Orca takes those of three words or more that label nothing),
    or else its description."""
    labels = []
    for node in walk(dialog):
        if node.get_role() not in (ROLE.LABEL, ROLE.STATIC) or \
                not node.get_state_set().contains(STATE.SHOWING):
            continue
        if node.get_relation_set():
            continue
        name = node.get_name() or ""
        if len(name.split()) >= 3 and name not in labels:
            labels.append(name)
    return labels or [dialog.get_description() or ""]


def press_and_wait(focus, key_name, name, role=None, timeout=3.0):
    """Presses a key and waits until `name` (of `role`) has the focus."""
    mark = focus.mark()
    key(key_name)
    return wait_for(lambda: focus.last(mark)[0] == name
                    and (role is None or focus.last(mark)[1] == role), timeout)


def back_at_table(focus):
    """Escape until the focus is back in the table."""
    for _ in range(3):
        name, role = focus.last()
        if role not in (ROLE.MENU, ROLE.MENU_ITEM) and name is not None:
            return True
        key("Escape", 0.3)
    name, role = focus.last()
    return role not in (ROLE.MENU, ROLE.MENU_ITEM)


def table_frame(app):
    return next((app.get_child_at_index(i) for i in range(app.get_child_count())
                 if app.get_child_at_index(i).get_role() == ROLE.FRAME), None)


def check_menu_keys(app, focus):
    frame = table_frame(app)
    bar = next((n for n in walk(frame) if n.get_role() == ROLE.MENU_BAR), None)
    if check(bar is not None, "no menu bar"):
        captions = [bar.get_child_at_index(i).get_name() for i in range(bar.get_child_count())]
        check(captions == ["Juego", "Ayuda"], f"menu captions {captions}")

    for attempt in range(1, TRIES + 1):
        check(back_at_table(focus), f"F10 try {attempt}: Escape did not lead back to the table")
        pump(0.2)
        mark = focus.mark()
        key("F10")
        opened = wait_for(lambda: focus.last(mark) == ("Juego Nuevo", ROLE.MENU_ITEM), 3.0)
        check(opened, f"F10 try {attempt}: the focus went to {focus.last(mark)}, "
                      "not to 'Juego Nuevo' in the open first menu")
        check(not opened or focus.last_parent() == ROLE.POPUP_MENU,
              f"F10 try {attempt}: 'Juego Nuevo' is not in an open menu "
              f"but in a {focus.last_parent()}")
    # Escape closes the menu, and the next leaves the menu bar for the table.
    check(press_and_wait(focus, "Escape", "Juego", ROLE.MENU_ITEM)
          and focus.last_parent() == ROLE.MENU_BAR,
          f"Escape in the open menu left the focus on {focus.last()}")
    key("Escape")
    check(wait_for(lambda: focus.last()[1] not in (ROLE.MENU, ROLE.MENU_ITEM), 3.0),
          f"a second Escape left the focus on {focus.last()}")

    for attempt in range(1, TRIES + 1):
        check(back_at_table(focus), f"Alt try {attempt}: Escape did not lead back to the table")
        pump(0.2)
        mark = focus.mark()
        tap_alt()
        opened = wait_for(lambda: focus.last(mark) == ("Juego", ROLE.MENU_ITEM)
                          and focus.last_parent() == ROLE.MENU_BAR, 3.0)
        check(opened, f"a short Alt, try {attempt}, left the focus on {focus.last(mark)}, "
                      "not on the menu bar's 'Juego'")
        # The menu bar keeps the keyboard: nothing takes the focus back.
        pump(0.5)
        check(focus.last() == ("Juego", ROLE.MENU_ITEM),
              f"after a short Alt, try {attempt}, the focus went on to {focus.last()}")
    # Alt again leaves the menu bar.
    mark = focus.mark()
    tap_alt()
    check(wait_for(lambda: focus.last(mark)[1] not in (None, ROLE.MENU, ROLE.MENU_ITEM), 3.0),
          f"a second Alt left the focus on {focus.last(mark)}")
    check(back_at_table(focus), "the menus could not be left")


def open_from_help(app, focus, downs, item):
    """F10, Right to "Ayuda", Down to the command, Enter."""
    check(back_at_table(focus), f"'{item}': the menus could not be left first")
    # Keys go to the active window: after a side window closes, the table is
    # active again once the window manager has given it the focus.
    check(wait_for(lambda: active(table_frame(app)), 3.0), f"'{item}': the table is not active")
    check(press_and_wait(focus, "F10", "Juego Nuevo", ROLE.MENU_ITEM),
          f"'{item}': F10 did not open the first menu")
    check(press_and_wait(focus, "Right", "Reglas", ROLE.MENU_ITEM),
          f"'{item}': Right did not go on to 'Reglas' in 'Ayuda' ({focus.last()})")
    for _ in range(downs):
        check(press_and_wait(focus, "Down", item, ROLE.MENU_ITEM),
              f"'{item}': Down did not reach it ({focus.last()})")
    return press_and_wait(focus, "Return", "Aceptar", ROLE.PUSH_BUTTON)


def check_side_windows(app, focus):
    # The Rules window: a dialog whose label is the rules, read as it opens.
    check(open_from_help(app, focus, 0, "Reglas"),
          f"Enter on 'Reglas' did not put the focus on 'Aceptar' ({focus.last()})")
    rules = window(app, "Reglas", ROLE.DIALOG)
    if check(active(rules), "the Rules window is not an active dialog"):
        said = read_on_open(rules)
        check(len(said) == 1 and said[0].startswith(RULES_START) and
              said[0].endswith("se gana dos veces los que apostó."),
              f"the Rules window reads as it opens: {said}")
    # Escape closes it, as its close box does.
    key("Escape")
    check(wait_for(lambda: window(app, "Reglas", ROLE.DIALOG) is None, 3.0),
          "Escape did not close the Rules window")
    # Enter presses its focused "Aceptar".
    check(open_from_help(app, focus, 0, "Reglas"), "the Rules window did not open again")
    key("Return")
    check(wait_for(lambda: window(app, "Reglas", ROLE.DIALOG) is None, 3.0),
          "Enter on the focused 'Aceptar' did not close the Rules window")

    # The About window: a dialog read as it opens; Escape leaves it open.
    check(open_from_help(app, focus, 1, "Acerca de"),
          f"Enter on 'Acerca de' did not put the focus on 'Aceptar' ({focus.last()})")
    about = window(app, "Black Jack", ROLE.DIALOG)
    if check(active(about), "the About window is not an active dialog"):
        said = " ".join(read_on_open(about))
        for part in ("Versión 1.0.7", "Domingo, 21 de Diciembre del 2003", "https://", "@"):
            check(part in said, f"the About window does not read '{part}' as it opens: '{said}'")
    key("Escape")
    pump(1.0)
    check(active(window(app, "Black Jack", ROLE.DIALOG)), "Escape closed the About window")
    key("Return")
    check(wait_for(lambda: window(app, "Black Jack", ROLE.DIALOG) is None, 3.0),
          "Enter on the focused 'Aceptar' did not close the About window")


def tab_to(focus, name, limit=14):
    for _ in range(limit):
        if press_and_wait(focus, "Tab", name, timeout=2.0):
            return True
    return False


def check_winner(app, focus):
    # A chip of 10, the deal, the stand on 20: the dealer passes 21.
    check(tab_to(focus, "Ficha de 10"), "Tab did not reach 'Ficha de 10'")
    key("space", 0.3)
    check(tab_to(focus, "Repartir"), "Tab did not reach 'Repartir'")
    check(press_and_wait(focus, "Return", "Pedir"), "Enter on 'Repartir' did not deal")
    check(press_and_wait(focus, "Tab", "Parar"), "Tab from 'Pedir' did not reach 'Parar'")
    check(press_and_wait(focus, "Return", "Continuar", timeout=5.0),
          f"the hand did not end on 'Continuar' ({focus.last()})")
    # "Continuar": the bankroll check finds 5000.
    check(press_and_wait(focus, "Return", "Aceptar", ROLE.PUSH_BUTTON, timeout=5.0),
          f"the winner window did not take the focus to 'Aceptar' ({focus.last()})")
    winner = window(app, "Felicitaciones!!!", ROLE.DIALOG)
    if check(active(winner), "the winner window is not an active dialog"):
        said = read_on_open(winner)
        check(said == ["Venciste a Dealer", "¡Gracias por jugar!"],
              f"the winner window reads as it opens: {said}")
    key("Return")
    check(wait_for(lambda: window(app, "Felicitaciones!!!", ROLE.DIALOG) is None, 3.0),
          "Enter on the focused 'Aceptar' did not close the winner window")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "table"
    app = find_game(int(os.environ["BLACKJACK_PID"]))
    if app is None:
        print("the program did not appear on the accessibility bus", file=sys.stderr)
        return 2
    focus = Focus()
    if not wait_for(lambda: any(name == "Tu dinero" for name, _ in focus.log)
                    or focus_now(app) == "Tu dinero", 10.0):
        print("the focus did not start in 'Tu dinero'", file=sys.stderr)
        return 2
    focus.log.append(("Tu dinero", ROLE.TEXT))
    if mode == "winner":
        check_winner(app, focus)
    else:
        check_menu_keys(app, focus)
        check_side_windows(app, focus)
    return verdict(f"{mode}: every check passed")


def focus_now(app):
    for node in walk(app):
        if node.get_state_set().contains(STATE.FOCUSED):
            return node.get_name()
    return None


if __name__ == "__main__":
    import signal

    signal.alarm(int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "150")))
    sys.exit(main())
