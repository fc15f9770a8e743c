#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two hands of the scripted table (test_page.cpp, ?table=hands) played in
a browser as a player plays them, and checked as a screen reader user hears
them:

    play_hands.py mouse|pen|touch|keys|phone --page <folder> --serve <serve.py> --work <folder>
                  [--engine chromium|firefox|webkit]

keys and mouse run in every engine; pen, touch and phone in Chromium, the
only one that emulates them. WebKitGTK cannot change the density of a page
it shows: there the mouse's hands skip the change to twice the density.

  mouse   clicks at the elements' places on a desktop-sized page (1280×800),
          which the table fills as far as its proportions let it; between
          the hands the window is made smaller (960×600), and the table is
          drawn again to fill it, then for a screen of twice the density;
  pen     the same clicks made with a pen;
  touch   taps there, with touch input on;
  keys    Tab, Shift+Tab, Space and Enter only, from the focus the game
          starts with; the focus a reader is told is checked after every key;
  phone   a phone's screen (390×844 CSS pixels at 3 device pixels each,
          touch): the table is laid out in the tall column for an upright
          phone, fills it whole and is drawn for its pixels; hand 1 is played
          by taps, then the phone is turned on its side (844×390, the usual
          table, which keeps its proportions) and hand 2 is played so.

In each: the money, the bet, the cards showing and the outcome after every
move; the news in the accessibility tree's live region, every piece once, in
order and in the words the Linux and Windows games tell; the focus told
where the game sends it; and the dealer's face-down card named nowhere in the
page or its accessibility tree before the hand ends, and told when it ends.
Exits 0 when every check passed, 1 otherwise.
"""

import os
import sys

import png
import screens
from harness import ENGINES, Checks, Failure, Session, note
from game import (DEAL_1, DEAL_2, HIT_1, HIT_2, HOLE_1, HOLE_2, STAND_1, Game, Reader,
                  arguments, leaks, report_news, run_steps)
from pictures import settled_frame
from screens import check_fits

BUTTON = "button"
FIELD = "textbox"

# Each hand: the steps before its end (the hole card is secret), the step
# that ends it, and the steps after. A step: label, move, what the table
# shows then, the focus a reader is told (or None where the game does not
# send it), the news.
POINTER_HANDS = [
    ("hand 1: ", HOLE_1, [
        ("chip of 1", "imgCoin1", {"bet": "1", "money": "299"}, None,
         ["Apuesta: 1. Tu dinero: 299"]),
        ("chip of 5", "imgCoin2", {"bet": "6", "money": "294"}, None,
         ["Apuesta: 6. Tu dinero: 294"]),
        ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
         ("Pedir", BUTTON), [DEAL_1]),
        ("Pedir", "cmdHit", {"places": [2, 6, 7, 8]}, None, [HIT_1]),
    ], ("Parar", "cmdStand",
        {"outcome": "Ganaste, tienes 21 y el dealer tiene 24", "money": "306", "bet": "0",
         "enabled": ["cmdContinue"], "places": [1, 2, 3, 6, 7, 8]},
        ("Continuar", BUTTON), [STAND_1]), [
        ("Continuar", "cmdContinue", {"places": [], "enabled": [], "money": "306"},
         ("Ficha de 1", BUTTON), []),
    ]),
    ("hand 2: ", HOLE_2, [
        ("chip of 1", "imgCoin1", {"bet": "1", "money": "305"}, None,
         ["Apuesta: 1. Tu dinero: 305"]),
        ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
         ("Pedir", BUTTON), [DEAL_2]),
    ], ("Pedir (passes 21)", "cmdHit",
        {"outcome": "Perdiste, tienes 29 y el dealer tiene 18", "money": "305", "bet": "0",
         "enabled": ["cmdContinue"], "places": [1, 2, 6, 7, 8]},
        ("Continuar", BUTTON), [HIT_2]), [
        ("Continuar", "cmdContinue", {"places": [], "enabled": [], "money": "305"},
         ("Ficha de 1", BUTTON), []),
    ]),
]

# The same hands by keys, step by step as the Windows reader test plays them,
# with a step back by Shift+Tab.
KEY_HANDS = [
    ("hand 1: ", HOLE_1, [
        ("Tab", "key:Tab", {"focus": "txtBet"}, ("Apuesta", FIELD, "0"), []),
        ("Tab", "key:Tab", {"focus": "imgCoin1"}, ("Ficha de 1", BUTTON), []),
        ("Space on the chip of 1", "key:Space", {"bet": "1", "money": "299"},
         ("Ficha de 1", BUTTON), ["Apuesta: 1. Tu dinero: 299"]),
        ("Tab", "key:Tab", {"focus": "imgCoin2"}, ("Ficha de 5", BUTTON), []),
        ("Space on the chip of 5", "key:Space", {"bet": "6", "money": "294"},
         ("Ficha de 5", BUTTON), ["Apuesta: 6. Tu dinero: 294"]),
        ("Tab", "key:Tab", {"focus": "imgCoin3"}, ("Ficha de 10", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin4"}, ("Ficha de 15", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin5"}, ("Ficha de 20", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "cmd2"}, ("Repartir", BUTTON), []),
        ("Enter on Repartir", "key:Enter",
         {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"], "focus": "cmdHit"},
         ("Pedir", BUTTON), [DEAL_1]),
        ("Enter on Pedir", "key:Enter", {"places": [2, 6, 7, 8]}, ("Pedir", BUTTON), [HIT_1]),
        ("Tab", "key:Tab", {"focus": "cmdStand"}, ("Parar", BUTTON), []),
    ], ("Enter on Parar", "key:Enter",
        {"outcome": "Ganaste, tienes 21 y el dealer tiene 24", "money": "306", "bet": "0",
         "enabled": ["cmdContinue"], "focus": "cmdContinue"},
        ("Continuar", BUTTON), [STAND_1]), [
        ("Enter on Continuar", "key:Enter", {"places": [], "focus": "imgCoin1"},
         ("Ficha de 1", BUTTON), []),
    ]),
    ("hand 2: ", HOLE_2, [
        ("Space on the chip of 1", "key:Space", {"bet": "1", "money": "305"},
         ("Ficha de 1", BUTTON), ["Apuesta: 1. Tu dinero: 305"]),
        ("Tab", "key:Tab", {"focus": "imgCoin2"}, ("Ficha de 5", BUTTON), []),
        ("Shift+Tab", "key:Shift+Tab", {"focus": "imgCoin1"}, ("Ficha de 1", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin2"}, ("Ficha de 5", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin3"}, ("Ficha de 10", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin4"}, ("Ficha de 15", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "imgCoin5"}, ("Ficha de 20", BUTTON), []),
        ("Tab", "key:Tab", {"focus": "cmd2"}, ("Repartir", BUTTON), []),
        ("Enter on Repartir", "key:Enter",
         {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"], "focus": "cmdHit"},
         ("Pedir", BUTTON), [DEAL_2]),
    ], ("Enter on Pedir (passes 21)", "key:Enter",
        {"outcome": "Perdiste, tienes 29 y el dealer tiene 18", "money": "305",
         "enabled": ["cmdContinue"], "focus": "cmdContinue"},
        ("Continuar", BUTTON), [HIT_2]), [
        ("Enter on Continuar", "key:Enter", {"places": [], "focus": "imgCoin1"},
         ("Ficha de 1", BUTTON), []),
    ]),
]


def play(game, reader, checks, hands, how):
    for hand, secret, before, end, after in hands:
        if not run_steps(game, reader, checks, before, how, secret, hand):
            return False
        if not run_steps(game, reader, checks, [end], how, None, hand):
            return False
        # The reader is told the card now: the check above can see it.
        checks.check(leaks(game.page, reader, secret),
                     f"{hand}the dealer's face-down card \"{secret}\" is not told when the "
                     "hand ends")
        if not run_steps(game, reader, checks, after, how, None, hand):
            return False
    return True


def resize(game, checks, width, height, ratio, mobile, where, layout="usual"):
    """The page changes size while the game plays: the table is laid out and
    drawn again for the new size."""
    screens.resize(game, width, height, ratio, mobile, layout, where)
    check_fits(game, checks, width, height, ratio, where, layout)


def change_density(game, checks, width, height, ratio, where, work):
    """The page keeps its size while its pixels change (the page zoomed, the
    window moved to a screen of another density): the table is drawn again
    for the new pixels, and looks as it does after a change of size."""
    resize(game, checks, width, height, ratio, False, where)
    settled_frame(game.page)
    changed = png.read(game.page.screenshot())
    # Narrower and back: the table drawn anew at this size and density.
    resize(game, checks, width - 40, height, ratio, False, f"{where}, narrower")
    resize(game, checks, width, height, ratio, False, f"{where}, as wide again")
    settled_frame(game.page)
    again = png.read(game.page.screenshot())
    same = changed.width == again.width and changed.pixels == again.pixels
    checks.check(same, f"{where}: the table drawn for the new density ({changed.width}×"
                       f"{changed.height} pixels) is not the table drawn after a change of size "
                       f"({again.width}×{again.height})")
    if not same:
        png.write(changed, os.path.join(work, "density-changed.png"))
        png.write(again, os.path.join(work, "density-resized.png"))


def main():
    options = arguments(__doc__, (["mode"], {"choices": ["mouse", "pen", "touch", "keys", "phone"]}),
                        engines=ENGINES)
    mode = options.mode
    checks = Checks(f"The hands played by {mode} in {options.engine}")
    with Session(options.work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        if mode == "phone":
            page.set_viewport(390, 844, 3, mobile=True, touch=True)
        elif mode == "touch":
            page.set_viewport(1280, 800, 1, mobile=False, touch=True)
        else:
            page.set_viewport(1280, 800, 1)
        game = Game(page)
        reader = Reader(page)
        try:
            game.open(server.url, "hands")
            if mode == "phone":
                check_fits(game, checks, 390, 844, 3, "phone", "tall")
            elif mode == "mouse":
                check_fits(game, checks, 1280, 800, 1, "desktop page", "usual")
            if mode == "keys":
                # The focus the game starts with, and what a reader hears of it.
                ok, seen = reader.wait_focus(("Tu dinero", "textbox", "300"))
                checks.check(ok, f"start: a reader is told the focus is on {seen}, "
                                 "not on ('Tu dinero', 'textbox', '300')")
                play(game, reader, checks, KEY_HANDS, "keys")
            elif mode in ("mouse", "phone"):
                how = "mouse" if mode == "mouse" else "touch"
                if play(game, reader, checks, POINTER_HANDS[:1], how):
                    if mode == "phone":
                        resize(game, checks, 844, 390, 3, True, "phone on its side")
                    else:
                        resize(game, checks, 960, 600, 1, False, "smaller window")
                        if page.can("density"):
                            change_density(game, checks, 960, 600, 2,
                                           "the window on a screen of twice the density",
                                           options.work)
                        else:
                            note(f"{options.engine} cannot change the page's density: "
                                 "not tried")
                    play(game, reader, checks, POINTER_HANDS[1:], how)
            else:
                how = mode if mode == "pen" else "touch"
                play(game, reader, checks, POINTER_HANDS, how)
            state = game.state()
            played = ["Ganaste, tienes 21 y el dealer tiene 24",
                      "Perdiste, tienes 29 y el dealer tiene 18"]
            checks.check(state["outcomes"] == played,
                         f"the table showed the outcomes {state['outcomes']}, not {played}")
            note(f"the table at the end: money {state['money']}, outcomes {state['outcomes']}")
            report_news(reader)
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
