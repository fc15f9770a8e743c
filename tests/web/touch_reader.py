#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game played only as a blind player plays it on a phone: finding each
element by its name in what the browser gives screen readers, and acting on
it as a screen reader does, never by looking at the table.

    touch_reader.py --page <folder> --serve <serve.py> --work <folder>
                    --url <maker's web address> --mail <maker's mail address>
                    --version <game version>

Chromium runs with a window on a desktop of the test's own, its
accessibility on the desktop's accessibility bus. Each act is one of the
two a reader makes:
  press  the element found by name on the accessibility bus is pressed
         through AT-SPI's action, which Chromium turns into the same click
         it sends for TalkBack's double tap and for a desktop reader's Enter
         in browse mode (pointer and mouse down and up, then the click);
  touch  a finger's touch at the middle of the element found by name in
         Chromium's accessibility tree, as VoiceOver sends for its double
         tap.
Played: a whole hand (chips, "Repartir", a chip that cannot bet while the
hand is played, "Pedir", "Parar", "Continuar"); the Rules window from the
"Ayuda" menu and back; the About window, whose web address opens in a new
tab; the winner window (?table=winning); the out-of-money box
(?table=broke), after which a chip bets nothing. After every act: the act
happened once (the money, the bet, the cards and the windows as one act
leaves them), the news told is the news of that act, once, and the dealer's
face-down card is nowhere in the page or what readers get before "Parar".
Exits 0 when every check passed, 1 otherwise.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from cdp import Checks, Failure, note, poll  # noqa: E402
from game import (DEAL_1, HIT_1, HOLE_1, STAND_1, Game, Reader, arguments, leaks,  # noqa: E402
                  matches, spoken)
from menus_and_windows import RULES  # noqa: E402
from reader_desktop import Document, chromium_page, run_on_desktop  # noqa: E402
from reader_table import ReaderView  # noqa: E402

BUTTON = "push button"

# Each act: how, the element's name and role (AT-SPI's role name for a
# press, Chromium's for a touch), what the table shows then, the news.
HAND = [
    ("press", "Ficha de 1", BUTTON, {"bet": "1", "money": "299"}, ["Apuesta: 1. Tu dinero: 299"]),
    ("touch", "Ficha de 5", "button", {"bet": "6", "money": "294"},
     ["Apuesta: 6. Tu dinero: 294"]),
    ("press", "Repartir", BUTTON, {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
     [DEAL_1]),
    # Turned off while the hand is played: nothing happens.
    ("press", "Ficha de 1", BUTTON, {"bet": "6", "money": "294", "places": [2, 6, 7]}, []),
    ("touch", "Ficha de 5", "button", {"bet": "6", "money": "294", "places": [2, 6, 7]}, []),
    ("touch", "Pedir", "button", {"places": [2, 6, 7, 8]}, [HIT_1]),
]
STAND = [
    ("press", "Parar", BUTTON,
     {"outcome": "Ganaste, tienes 21 y el dealer tiene 24", "money": "306", "bet": "0",
      "enabled": ["cmdContinue"]}, [STAND_1]),
    ("touch", "Continuar", "button", {"places": [], "enabled": [], "money": "306"}, []),
]
RULES_ACTS = [
    ("press", "Ayuda", "menu item", {"popup": "Help"}, []),
    ("touch", "Reglas", "menuitem", {"popup": {}, "side": "frmRules"}, [RULES]),
    ("press", "Aceptar", BUTTON, {"no side": "frmRules", "window": "frmZarn"}, []),
]
def about_acts(options):
    return [
        ("touch", "Ayuda", "menuitem", {"popup": "Help"}, []),
        ("press", "Acerca de", "menu item", {"popup": {}, "side": "frmAcerca"},
         [f"{options.url}. {options.mail}. Versión {options.version}. "
          "Domingo, 21 de Diciembre del 2003"]),
    ]
ABOUT_CLOSE = [("touch", "Aceptar", "button", {"no side": "frmAcerca", "window": "frmZarn"}, [])]
WINNING = [
    ("press", "Ficha de 10", BUTTON, {"bet": "10", "money": "4980"},
     ["Apuesta: 10. Tu dinero: 4980"]),
    ("touch", "Repartir", "button", {"places": [2, 6, 7]},
     ["Cartas del dealer: una tapada y 6 de corazones. "
      "Tus cartas: 10 de diamantes y Rey de tréboles"]),
    ("press", "Parar", BUTTON, {"money": "5000", "enabled": ["cmdContinue"]},
     ["Cartas del dealer: 10 de picas y 8 de tréboles. "
      "Ganaste, tienes 20 y el dealer tiene 24. Tu dinero: 5000"]),
    ("touch", "Continuar", "button", {"side": "frmWinner", "places": []},
     ["Venciste a Dealer ¡Gracias por jugar!"]),
    ("press", "Aceptar", BUTTON, {"no side": "frmWinner"}, []),
]
BROKE = [
    ("touch", "Ficha de 5", "button", {"bet": "5", "money": "0"}, ["Apuesta: 5. Tu dinero: 0"]),
    ("press", "Repartir", BUTTON, {"places": [2, 6, 7]},
     ["Cartas del dealer: una tapada y Reina de corazones. "
      "Tus cartas: 10 de diamantes y 8 de tréboles"]),
    ("touch", "Parar", "button", {"money": "0", "enabled": ["cmdContinue"]},
     ["Carta del dealer: 10 de picas. Perdiste, tienes 18 y el dealer tiene 20. Tu dinero: 0"]),
    ("press", "Continuar", BUTTON, {"side": "outOfMoney", "places": []},
     ["Lo siento, ya no tienes dinero"]),
    ("touch", "OK", "button", {"no side": "outOfMoney", "window": "frmZarn"}, []),
    # No money: the chip bets nothing.
    ("press", "Ficha de 1", BUTTON, {"bet": "0", "money": "0"}, []),
    ("touch", "Ficha de 1", "button", {"bet": "0", "money": "0"}, []),
]


class TouchReader:
    def __init__(self, document, page, checks):
        self.document = document
        self.page = page
        self.game = Game(page)
        self.reader = Reader(page)
        self.view = ReaderView(page)
        self.checks = checks

    def touch(self, name, role):
        """A finger's touch at the middle of the element of that name in
        Chromium's accessibility tree."""
        tree, named = self.view.elements()
        node = next((node for node, found in named
                     if found == name and tree.role(node) == role), None)
        if node is None:
            raise Failure(f"Chromium's accessibility tree has no {role} \"{name}\"")
        x, y, width, height = self.view.box(node["backendDOMNodeId"])
        point = {"x": x + width / 2, "y": y + height / 2, "radiusX": 2, "radiusY": 2,
                 "force": 1, "id": 1}
        self.page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def press(self, name, role):
        """A reader's press of the element of that name on the bus."""
        node = self.document.wait(name, role, timeout=15)
        if node is None:
            raise Failure(f"the accessibility bus has no {role} \"{name}\"")
        if not self.document.press(node):
            raise Failure(f"{role} \"{name}\" offers a reader nothing to press")

    def play(self, acts, label, secret=None):
        for how, name, role, table, news in acts:
            step = f"{label}: {how} \"{name}\""
            told = len(self.reader.told)
            (self.press if how == "press" else self.touch)(name, role)
            try:
                self.game.wait(lambda s: matches(s, table), f"{table} after {step}")
            except Failure as failure:
                self.checks.fail(f"{step}: {failure}")
                return False
            # An act that landed twice would show by now: the game moves on
            # within a few of its ticks.
            poll(lambda: False, 0.6)
            state = self.game.state()
            self.checks.check(matches(state, table),
                              f"{step}: the table moved on after the act: {state}")
            self.reader.expect(news, self.checks, step)
            note(f"  {step}: money {state['money']}, bet {state['bet']}, "
                 f"news {self.reader.news()[told:]}")
            if secret:
                found = leaks(self.page, self.reader, secret)
                found += [f"the accessibility bus ({words[:60]})" for words in
                          self.document.names() if secret in words]
                self.checks.check(not found, f"{step}: the dealer's face-down card \"{secret}\" "
                                             f"is given away in {'; '.join(found)}")
        return True


def inside(options):
    checks = Checks("A touch reader's game")
    profile = os.environ["BLACKJACK_BROWSER_PROFILE"]
    document = Document(int(os.environ["BLACKJACK_PID"]))
    page = chromium_page(profile)
    page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    player = TouchReader(document, page, checks)
    url = os.environ["BLACKJACK_PAGE_SERVER"]
    try:
        player.game.wait_started()
        if player.play(HAND, "hand", HOLE_1) and player.play(STAND, "hand"):
            checks.check(leaks(page, player.reader, HOLE_1),
                         "the dealer's face-down card is not told when the hand ends")
        player.play(RULES_ACTS, "Rules")
        if player.play(about_acts(options), "About"):
            browser = page.browser
            before = {t["targetId"] for t in browser.targets()}
            player.press(options.url, "link")
            opened = poll(lambda: [t for t in browser.targets() if t["targetId"] not in before
                                   and t["url"] == options.url], 20)
            checks.check(opened, "About: a reader's press of the web address opened no new tab "
                                 f"(tabs: {[t['url'] for t in browser.targets()]})")
            # Back to the game's tab, as the player goes back.
            for tab in opened or []:
                browser.connection.send("Target.closeTarget", {"targetId": tab["targetId"]})
            browser.connection.send("Target.activateTarget", {"targetId": page.target_id})
            checks.check(matches(player.game.state(), {"side": "frmAcerca"}),
                         "About: the About window is gone after the web address")
            player.play(ABOUT_CLOSE, "About")
        for table, acts in (("winning", WINNING), ("broke", BROKE)):
            player.game.open(url, table)
            # A new page: its own tree and document.
            player.reader = Reader(page)
            player.view = ReaderView(page)
            player.document = Document(int(os.environ["BLACKJACK_PID"]),
                                       replacing=player.document)
            # The dealer's face-down card is the 10 of spades at both tables.
            if player.play(acts[:2], table, "10 de picas"):
                player.play(acts[2:], table)
    except Failure as failure:
        checks.fail(str(failure))
    return checks.finish()


def options_of_test():
    return arguments(__doc__, (["--url"], {"required": True}), (["--mail"], {"required": True}),
                     (["--version"], {"required": True}))


def main():
    if "--inside" in sys.argv:
        sys.argv.remove("--inside")
        return inside(options_of_test())
    options = options_of_test()
    return run_on_desktop("chromium", os.path.abspath(options.page), os.path.abspath(options.serve),
                          os.path.abspath(options.work), "hands",
                          ["/usr/bin/python3", os.path.abspath(__file__), "--inside",
                           *sys.argv[1:]])


if __name__ == "__main__":
    sys.exit(main())
