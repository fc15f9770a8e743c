#!/usr/bin/python3
"""Plays one hand of Black Jack by keys while Orca runs, then checks from
Orca's own record of what it said that the player heard the cards and the
outcome sentence.

Run by tools/orca_hand.sh inside a private desktop session; the game's
process id is in BLACKJACK_PID and Orca's debug log is the file named by
ORCA_LOG. Prints what Orca said during the hand. Exits 0 when every card that
turned up and the outcome sentence were spoken, 1 when one was not, 2 when
the game or Orca could not be reached.
"""

import os
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

KEYSYM = {"Tab": 0xFF09, "Return": 0xFF0D, "space": 0x20}
OWNERS = ("Carta del dealer: ", "Tu carta: ")
OUTCOMES = ("Perdiste, tienes ", "Ganaste, tienes ", "Empate, tienes ", "Nadie ganó, tienes ",
            "Ganaste! Black Jack!")


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def key(name, settle=0.4):
    Atspi.generate_keyboard_event(KEYSYM[name], None, Atspi.KeySynthType.SYM)
    pump(settle)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def spoken(log, start=0):
    """What Orca said, from its debug log, line by line."""
    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()[start:]
    return [match.group(1) for match in re.finditer(r"SPEECH OUTPUT: '(.*)'", text)]


def wait_until(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        pump(0.1)
    return condition()


def main():
    log = os.environ["ORCA_LOG"]
    pid = int(os.environ["BLACKJACK_PID"])
    desktop = Atspi.get_desktop(0)

    def game():
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        return None

    app = wait_until(game, 20)
    if app is None:
        apps = [(desktop.get_child_at_index(i).get_name(), desktop.get_child_at_index(i).get_process_id(),
                 desktop.get_child_at_index(i).get_child_count()) for i in range(desktop.get_child_count())]
        print(f"the game (process {pid}) did not appear on the accessibility bus: {apps}",
              file=sys.stderr)
        return 2
    # Orca greets the table ("Black Jack frame", the focused field) first.
    if not wait_until(lambda: any("Tu dinero" in line for line in spoken(log)), 20):
        print("Orca never spoke the table's first focus", file=sys.stderr)
        return 2
    with open(log, encoding="utf-8", errors="replace") as record:
        start = len(record.read())

    # From "Tu dinero": Tab, Tab to the first chip, Space bets 1; Tab five
    # times to "Repartir", Enter deals; Enter on "Pedir" draws; then, unless
    # the draw ended the hand, Tab to "Parar" and Space stands.
    key("Tab")
    key("Tab")
    key("space")
    for _ in range(5):
        key("Tab")
    key("Return", 1.0)
    key("Return", 1.0)
    frame = app.get_child_at_index(0)
    stand = next((n for n in walk(frame) if n.get_name() == "Parar"), None)
    if stand is not None and stand.get_state_set().contains(Atspi.StateType.ENABLED):
        key("Tab")
        key("space")
    pump(2.0)

    cards = [n.get_name() for n in walk(frame)
             if n.get_role() == Atspi.Role.IMAGE and n.get_name().startswith(OWNERS)]
    message = next((n.get_name() for n in walk(frame)
                    if n.get_role() == Atspi.Role.LABEL and n.get_name().startswith(OUTCOMES)), "")
    lines = wait_until(lambda: [line for line in spoken(log, start)] if message and any(
        message in line for line in spoken(log, start)) else None, 5) or spoken(log, start)

    print("Orca said, during the hand:")
    for line in lines:
        print("   ", line)
    missing = []
    for card in cards:
        name = card.split(": ", 1)[1]
        if not any(name in line for line in lines):
            missing.append(name)
    if not message:
        missing.append("(no outcome sentence on the table)")
    elif not any(message in line for line in lines):
        missing.append(message)
    if not cards:
        missing.append("(no card face up on the table)")
    if missing:
        print("Not spoken:", "; ".join(missing), file=sys.stderr)
        return 1
    print(f"Orca spoke all {len(cards)} cards that turned up and the outcome: {message}")
    return 0


if __name__ == "__main__":
    import signal

    signal.alarm(int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "90")))
    sys.exit(main())
