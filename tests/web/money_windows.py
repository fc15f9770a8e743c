#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The two windows the money opens, on the page, in a browser:

    money_windows.py winning|broke --page <folder> --serve <serve.py> --work <folder>
                     [--engine chromium|firefox|webkit] [--screen <w>x<h>x<ratio>]

  winning  ?table=winning (money 4990): a bet of 10 wins, the money is 5000,
           and "Continuar" opens "Felicitaciones!!!" as a dialog with the
           focus on "Aceptar" and its words told once; the table can still
           be played while it is open, and "Aceptar" closes it.
  broke    ?table=broke (money 5): a bet of 5 loses, the money is 0, and
           "Continuar" brings the box "Lo siento, ya no tienes dinero" as an
           alert dialog (the alert Linux readers find) with the focus on its
           button and its words told once; once
           it is closed no chip bets, and "Juego Nuevo" (F2) gives 300 again.

The hands are played by mouse clicks; the news, the focus and the face-down
card are checked as in play_hands.py. On the desktop's 1280×800 screen, or
--screen (a phone's where the ratio is over 1), where the window or box also
lies whole on the screen, with buttons a finger hits and text one can read
on the tall layout. Exits 0 when every check passed, 1 otherwise.
"""

import sys

from harness import ENGINES, Checks, Failure, Session, poll
from game import NEW_GAME, Game, Reader, arguments, leaks, report_news, run_steps
from screens import SCREEN_OPTION, check_windows_fit, open_screen

BUTTON = "button"

WINNING = [
    ("chip of 10", "imgCoin3", {"bet": "10", "money": "4980"}, None,
     ["Apuesta: 10. Tu dinero: 4980"]),
    ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
     ("Pedir", BUTTON),
     ["Cartas del dealer: una tapada y 6 de corazones. "
      "Tus cartas: 10 de diamantes y Rey de tréboles"]),
]
WINNING_END = [
    ("Parar", "cmdStand",
     {"outcome": "Ganaste, tienes 20 y el dealer tiene 24", "money": "5000", "bet": "0",
      "enabled": ["cmdContinue"]}, ("Continuar", BUTTON),
     ["Cartas del dealer: 10 de picas y 8 de tréboles. "
      "Ganaste, tienes 20 y el dealer tiene 24. Tu dinero: 5000"]),
    ("Continuar", "cmdContinue", {"side": "frmWinner", "window": "frmWinner", "places": []},
     ("Aceptar", BUTTON), ["Venciste a Dealer ¡Gracias por jugar!"]),
]
CHIPS = {"imgCoin1": 1, "imgCoin2": 5, "imgCoin3": 10, "imgCoin4": 15, "imgCoin5": 20}


def winning_after(game):
    """The winner window blocks nothing: the table takes a bet on a chip
    beside it (one it does not cover), and "Aceptar" closes it."""
    state = game.state()
    covers = [w["rect"] for w in state["windows"]]

    def covered(name):
        x, y = game.center(name, state)
        return any(left <= x <= left + w and top <= y <= top + h for left, top, w, h in covers)

    chip = next((name for name in CHIPS if not covered(name)), None)
    if chip is None:
        raise Failure(f"the winner window ({covers}) covers every chip of the table")
    value = CHIPS[chip]
    return [
        (f"chip of {value} beside the winner window", chip,
         {"bet": str(value), "money": str(5000 - value), "side": "frmWinner"}, None,
         [f"Apuesta: {value}. Tu dinero: {5000 - value}"]),
        ("\"Aceptar\"", "frmWinner/Command1", {"no side": "frmWinner"}, None, []),
    ]

BROKE = [
    ("chip of 5", "imgCoin2", {"bet": "5", "money": "0"}, None, ["Apuesta: 5. Tu dinero: 0"]),
    ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
     ("Pedir", BUTTON),
     ["Cartas del dealer: una tapada y Reina de corazones. "
      "Tus cartas: 10 de diamantes y 8 de tréboles"]),
]
BROKE_END = [
    ("Parar", "cmdStand",
     {"outcome": "Perdiste, tienes 18 y el dealer tiene 20", "money": "0", "bet": "0",
      "enabled": ["cmdContinue"]}, ("Continuar", BUTTON),
     ["Carta del dealer: 10 de picas. Perdiste, tienes 18 y el dealer tiene 20. Tu dinero: 0"]),
    ("Continuar", "cmdContinue", {"side": "outOfMoney", "window": "outOfMoney", "places": []},
     ("OK", BUTTON), ["Lo siento, ya no tienes dinero"]),
]
BROKE_CLOSE = [
    ("OK", "outOfMoney/OK", {"no side": "outOfMoney", "window": "frmZarn"}, None, []),
]
BROKE_AFTER = [
    # Nothing to bet with: the chip does nothing, which the reset that
    # follows it shows (a bet would have been told first, and would have
    # left "Repartir" enabled).
    ("chip of 1 without money", "imgCoin1", {"bet": "0", "money": "0"}, None, []),
    ("the \"Juego\" menu", "menu:Game", {"popup": "Game"}, None, []),
    ("\"Juego Nuevo\"", "item:NewGame", {"money": "300", "bet": "0", "enabled": []},
     ("Ficha de 1", BUTTON), [NEW_GAME]),
]

TABLES = {
    "winning": ("10 de picas", WINNING, WINNING_END, [winning_after],
                ("dialog", "Felicitaciones!!!")),
    "broke": ("10 de picas", BROKE, BROKE_END, [BROKE_CLOSE, BROKE_AFTER],
              # Firefox gives readers the page's alert dialog as a dialog.
              ("alertdialog", "Black Jack"), ("dialog", "Black Jack")),
}


def main():
    options = arguments(__doc__, SCREEN_OPTION, (["table"], {"choices": sorted(TABLES)}),
                        engines=ENGINES)
    secret, before, end, after, *windows_told = TABLES[options.table]
    checks = Checks(f"The {options.table} table in {options.engine}")
    with Session(options.work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        screen = open_screen(page, options.screen)
        game = Game(page)
        reader = Reader(page)
        try:
            game.open(server.url, options.table)
            if run_steps(game, reader, checks, before, "mouse", secret) and \
                    run_steps(game, reader, checks, end, "mouse"):
                checks.check(leaks(page, reader, secret),
                             f"the dealer's face-down card \"{secret}\" is not told at the end")
                window = poll(lambda: reader.focus_window() in windows_told, 10, 0.1)
                checks.check(window, f"a reader is told the focus is in "
                                     f"{reader.focus_window()}, not in the {windows_told[0]}")
                check_windows_fit(checks, game.state(), screen, "the window")
                # Closing the box is checked on its own: the steps after it
                # go on whether or not the table took the keyboard back.
                for steps in after:
                    run_steps(game, reader, checks,
                              steps(game) if callable(steps) else steps, "mouse")
            report_news(reader)
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
