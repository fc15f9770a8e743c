#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real screen reader on the page: Orca, started first on a desktop of
the test's own (tools/orca_session.sh), then the browser, headed, on the
page's scripted table, played by keys as a blind player plays it.

    orca_page.py --engine chromium|firefox --page <folder> --serve <serve.py> --work <folder>

What Orca says is read from its own debug log. Checked:
- as the page loads, Orca is put where the keys reach the game: its focus
  is on "Tu dinero", and the first Tab moves the game's focus;
- every move of the focus is spoken once, the element first, with nothing
  before it (Orca's echo of the key itself aside);
- the news of each move is spoken once, in the words the desktop game's
  Orca speaks, and nothing else is said;
- in the middle of a hand, a visit to browse mode (Orca+A and back,
  Control+Home, Down line by line, B from button to button) reads the money,
  the bet, the cards, the card back and the buttons, and never the dealer's
  face-down card;
- after it, the focus moves are still spoken and the keys still play the
  hand to its end and a second hand;
- the dealer's face-down card is never spoken before the hand ends.
Exits 0 when every check passed, 1 otherwise (2 when Orca or the browser did
not come up).
"""

import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from cdp import Checks  # noqa: E402
from game import DEAL_1, DEAL_2, HIT_1, arguments  # noqa: E402
from reader_desktop import Document, pause, run_on_desktop, spoken  # noqa: E402

# Keys as X gives them (keysyms), and the keycodes of the evdev keymap that
# Xvfb has for the keys held: Orca's key (Insert) and Control.
KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "space": 0x20, "Down": 0xFF54, "Home": 0xFF50,
           "b": 0x62, "a": 0x61}
INSERT = 118
CONTROL = 37
# Orca's echo of the key, and its own word for its modes: said by Orca
# whatever the page does.
ECHOES = {"Tab": "tab", "Return": "return", "space": "space", "b": "b", "Down": "",
          "Home": "home"}
MODES = ("Focus mode", "Browse mode")
# How long a move takes at most to be spoken, on a busy machine.
HEAR = 20.0
BUTTON = "push button"
ENTRY = "read only entry"

# Hand 1 of the scripted table, bet 10 (so that the bet reads as a number
# in browse mode: Orca reads a one-character field by its name there).
STAND_1 = ("Cartas del dealer: Rey de picas y 9 de tréboles. "
           "Ganaste, tienes 21 y el dealer tiene 24. Tu dinero: 310")
HAND_1 = [
    ("Tab", ("Apuesta", ENTRY), []),
    ("Tab", ("Ficha de 1", BUTTON), []),
    ("Tab", ("Ficha de 5", BUTTON), []),
    ("Tab", ("Ficha de 10", BUTTON), []),
    ("space", None, ["Apuesta: 10. Tu dinero: 290"]),
    ("Tab", ("Ficha de 15", BUTTON), []),
    ("Tab", ("Ficha de 20", BUTTON), []),
    ("Tab", ("Repartir", BUTTON), []),
    ("Return", ("Pedir", BUTTON), [DEAL_1]),
    ("Return", None, [HIT_1]),
]
# After the visit to browse mode: the game's focus is still on "Pedir".
HAND_1_END = [
    ("Tab", ("Parar", BUTTON), []),
    ("Return", ("Continuar", BUTTON), [STAND_1]),
    ("Return", ("Ficha de 1", BUTTON), []),
]
HAND_2 = [
    ("space", None, ["Apuesta: 1. Tu dinero: 309"]),
    ("Tab", ("Ficha de 5", BUTTON), []),
    ("Tab", ("Ficha de 10", BUTTON), []),
    ("Tab", ("Ficha de 15", BUTTON), []),
    ("Tab", ("Ficha de 20", BUTTON), []),
    ("Tab", ("Repartir", BUTTON), []),
    ("Return", ("Pedir", BUTTON), [DEAL_2]),
    ("Return", ("Continuar", BUTTON),
     ["Tu carta: Rey de tréboles. Carta del dealer: 10 de diamantes. "
      "Perdiste, tienes 29 y el dealer tiene 18. Tu dinero: 309"]),
]
# What browse mode must read of the table in the middle of hand 1.
BROWSED = ["Tu dinero read only entry 290", "Apuesta read only entry 10",
           "Carta del dealer: 5 de corazones", "Tu carta: 7 de diamantes",
           "Tu carta: 4 de tréboles", "Tu carta: Reina de corazones",
           "Carta tapada del dealer", "Ficha de 1 push button", "Pedir push button",
           "Parar push button", "Repartir push button"]


class Player:
    def __init__(self, log, checks):
        self.log = log
        self.checks = checks
        self.everything = []

    def said(self):
        return spoken(self.log)

    def key(self, name, held=()):
        from desktop_client import Atspi

        for code in held:
            Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.PRESS)
        if name in KEYSYMS:
            Atspi.generate_keyboard_event(KEYSYMS[name], None, Atspi.KeySynthType.SYM)
        for code in reversed(held):
            Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.RELEASE)

    def wait_quiet(self, quiet=2.0, timeout=60.0):
        """Waits until Orca has said nothing new for `quiet` seconds."""
        end = time.monotonic() + timeout
        count, since = len(self.said()), time.monotonic()
        while time.monotonic() < end:
            pause(0.2)
            now = len(self.said())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return

    def heard(self, since, wanted, timeout=HEAR):
        """Waits until each of `wanted` has been said since `since`, and a
        moment more for anything said after it; returns what was said."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            now = self.said()[since:]
            if all(any(line.startswith(want) for line in now) for want in wanted):
                break
            pause(0.1)
        pause(1.0)
        return self.said()[since:]

    def step(self, label, key, focus, news, secret):
        """One key of the game: the focus move it makes (name, role) spoken
        first and once, its news once, and nothing else."""
        since = len(self.said())
        self.key(key)
        wanted = ([f"{focus[0]} {focus[1]}"] if focus else []) + news
        lines = self.heard(since, wanted)
        self.everything += lines
        echo = ECHOES.get(key, key)
        said = [line for line in lines if line.strip() != echo and line not in MODES]
        where = f"{label}: {key}"
        if focus:
            told = f"{focus[0]} {focus[1]}"
            first = said[0] if said else None
            self.checks.check(first is not None and first.startswith(told),
                              f"{where}: Orca said {said[:3]} before (or instead of) \"{told}\"")
            self.checks.check(sum(line.startswith(told) for line in said) == 1,
                              f"{where}: \"{told}\" was said {sum(line.startswith(told) for line in said)} "
                              f"times: {said}")
        for piece in news:
            count = sum(line.rstrip(".") == piece for line in said)
            self.checks.check(count == 1, f"{where}: the news \"{piece}\" was said {count} times "
                                          f"({said})")
        expected = ([f"{focus[0]} {focus[1]}"] if focus else []) + news
        extra = [line for line in said
                 if not any(line.startswith(want) or line.rstrip(".") == want
                            for want in expected)]
        self.checks.check(not extra, f"{where}: Orca also said {extra}")
        if secret:
            told = [line for line in lines if secret in line]
            self.checks.check(not told, f"{where}: Orca told the dealer's face-down card: {told}")
        print(f"  {where}: {said}", flush=True)

    def play(self, label, steps, secret=None):
        for key, focus, news in steps:
            self.step(label, key, focus, news, secret)

    def browse(self, secret):
        """A visit to browse mode: Orca+A and back, Control+Home, Down line by
        line to the news, B from button to button."""
        since = len(self.said())
        self.key("a", (INSERT,))
        pause(1.5)
        self.key("a", (INSERT,))
        pause(1.5)
        self.key("Home", (CONTROL,))
        pause(2.0)
        for _ in range(12):
            before = len(self.said())
            self.key("Down")
            lines = self.heard(before, [], timeout=2.0)
            if any("Noticias de la mesa" in line for line in lines):
                break
        for _ in range(3):
            self.key("b")
            pause(1.5)
        lines = self.said()[since:]
        self.everything += lines
        print("  browse mode: " + repr(lines), flush=True)
        for want in BROWSED:
            self.checks.check(any(line.startswith(want) for line in lines),
                              f"browse mode: Orca did not read \"{want}\" ({lines})")
        told = [line for line in lines if secret in line]
        self.checks.check(not told, f"browse mode: Orca told the dealer's face-down card: {told}")
        # Back where the game's keys are: the game's focus is still on
        # "Pedir", which the next Tab leaves for "Parar".


def inside(options):
    checks = Checks(f"Orca on the page in {options.engine}")
    log = os.environ["ORCA_LOG"]
    try:
        Document(int(os.environ["BLACKJACK_PID"]))
    except RuntimeError as failure:
        print(failure, file=sys.stderr)
        return 2
    player = Player(log, checks)
    # As the page loads, Orca is put where the keys are, on "Tu dinero", and
    # says so (Firefox can still tell Orca the page has finished loading
    # after the focus has moved there, and Orca then reads the line instead).
    def focused_there():
        with open(log, encoding="utf-8", errors="replace") as record:
            return re.search(r"Changing locusOfFocus from .* to \[entry \| Tu dinero\]",
                             record.read())

    end = time.monotonic() + 60
    while time.monotonic() < end and not focused_there():
        pause(0.2)
    pause(2.0)
    checks.check(focused_there(), "as the page loads, Orca's focus is not put on \"Tu dinero\"")
    # Where the page finishes loading late (a slow, busy machine), Orca may
    # start reading the whole page (its "say all on load"), which takes the
    # first focus move as part of its reading: the player, like a blind
    # player, waits for Orca to be done before the first key.
    player.wait_quiet()
    print("  the page loads: " + repr(player.said()), flush=True)
    player.play("hand 1", HAND_1, "Rey de picas")
    player.browse("Rey de picas")
    player.play("hand 1, after browse mode", HAND_1_END[:1], "Rey de picas")
    player.play("hand 1, after browse mode", HAND_1_END[1:])
    player.play("hand 2", HAND_2[:-1], "10 de diamantes")
    player.play("hand 2", HAND_2[-1:])
    return checks.finish()


def main():
    engines = ("chromium", "firefox")
    if "--inside" in sys.argv:
        sys.argv.remove("--inside")
        return inside(arguments(__doc__, engines=engines))
    options = arguments(__doc__, engines=engines)
    return run_on_desktop(options.engine, os.path.abspath(options.page),
                          os.path.abspath(options.serve), os.path.abspath(options.work), "hands",
                          ["/usr/bin/python3", os.path.abspath(__file__), "--inside",
                           *sys.argv[1:]], orca=True)


if __name__ == "__main__":
    sys.exit(main())
