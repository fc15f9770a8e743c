#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game on upright phones, in headless Chromium with touch and a phone's
viewport, played by taps at the elements' places:

    phones.py --page <folder> --serve <serve.py> --work <folder>

The phones: 390×844 and 360×740 CSS pixels at 3 screen pixels each, and
412×915 at 2.625. The game opens on the first and the page is then made the
size of each of the others. On each, the table is laid out in the tall
column, fills the screen and is drawn for its pixels (screens.py), and:

1. a whole hand of the scripted table (?table=hands) is played by taps on
   the chips, "Repartir", "Pedir" and "Parar", and "Continuar", the table
   showing the bet, the money, the cards and the outcome after each tap;
   throughout, every chip, button and menu title is at least 44×44 CSS
   pixels and every text on the table at least 10;
2. the Rules and About windows from the "Ayuda" menu by taps: the menu's
   commands are at least 44 CSS pixels tall, each window lies whole on the
   screen, its "Aceptar" (and About's two links) at least 44×44 and its
   texts at least 10 CSS pixels, and a tap on "Aceptar" closes it.

On the first phone the hand is turned in its middle (dealt, the focus on
"Pedir"): the phone on its side (844×390, the usual table) and upright
again, "Pedir" tapped on its side. The hand goes on where it was (cards,
bet, money, buttons), the focus stays where it was and a reader is told so.
Exits 0 when every check passed, 1 otherwise.
"""

import sys

from harness import Checks, Failure, Session, note
from game import Game, Reader, arguments, matches
from screens import (COMFORTABLE_TARGET, SMALLEST_TEXT, check_fits, check_targets, check_texts,
                     on_screen, resize, target_sizes)

PHONES = [(390, 844, 3), (360, 740, 3), (412, 915, 2.625)]
TURNED = (844, 390, 3)

# The scripted table's hands, in the order they are dealt (the script starts
# again after the second): each step a tap and what the table shows after it.
WON = [
    ("imgCoin1", {"bet": "1"}),
    ("imgCoin2", {"bet": "6"}),
    ("cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]}),
    ("cmdHit", {"places": [2, 6, 7, 8]}),
    ("cmdStand", {"outcome": "Ganaste, tienes 21 y el dealer tiene 24", "bet": "0",
                  "enabled": ["cmdContinue"], "places": [1, 2, 3, 6, 7, 8]}),
    ("cmdContinue", {"places": [], "enabled": []}),
]
LOST = [
    ("imgCoin1", {"bet": "1"}),
    ("cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]}),
    ("cmdHit", {"outcome": "Perdiste, tienes 29 y el dealer tiene 18", "bet": "0",
                "enabled": ["cmdContinue"], "places": [1, 2, 6, 7, 8]}),
    ("cmdContinue", {"places": [], "enabled": []}),
]
# What the money is after each hand.
MONEY = ["306", "305", "311"]


def check_sizes(game, checks, where):
    """The table's targets and texts on the phone as it shows now."""
    state = game.state()
    name, side = check_targets(checks, where, target_sizes(state), COMFORTABLE_TARGET)
    text, size = check_texts(checks, where, state["texts"])
    return (name, side), (text, size)


def play(game, checks, steps, money, where, sizes):
    for move, shown in steps:
        game.press(move, "touch")
        game.wait(lambda s: matches(s, shown), f"{shown} after a tap on {move}")
        sizes.append(check_sizes(game, checks, f"{where}, after {move}"))
    state = game.state()
    checks.check(state["money"] == money,
                 f"{where}: the money is {state['money']} after the hand, not {money}")


def turned_mid_hand(game, reader, checks, phone, sizes):
    """Hand 1 turned in its middle: on its side and back, the focus kept."""
    width, height, ratio = phone
    for move, shown in WON[:3]:
        game.press(move, "touch")
        game.wait(lambda s: matches(s, shown), f"{shown} after a tap on {move}")
    dealt = {"bet": "6", "money": "294", "places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"],
             "focus": "cmdHit"}
    checks.check(matches(game.state(), dealt), f"dealt: the table shows {game.state()}")
    ok, seen = reader.wait_focus(("Pedir", "button"))
    checks.check(ok, f"dealt: a reader is told the focus is on {seen}, not on \"Pedir\"")
    for screen, layout, where in ((TURNED, "usual", "turned on its side"),
                                  (phone, "tall", "upright again")):
        resize(game, *screen, True, layout, where)
        check_fits(game, checks, *screen, where, layout)
        state = game.state()
        checks.check(matches(state, dealt), f"{where}: the hand in play is not as it was: "
                                            f"bet {state['bet']}, money {state['money']}, places "
                                            f"{state['places']}, enabled {state['enabled']}, focus "
                                            f"{state['focus']}")
        ok, seen = reader.wait_focus(("Pedir", "button"))
        checks.check(ok, f"{where}: a reader is told the focus is on {seen}, not on \"Pedir\"")
        if layout == "usual":
            # The hand goes on on its side: "Pedir" at its place there.
            game.press("cmdHit", "touch")
            game.wait(lambda s: matches(s, {"places": [2, 6, 7, 8]}), "the card asked for")
            dealt["places"] = [2, 6, 7, 8]
    sizes.append(check_sizes(game, checks, f"{width}×{height}, the hand turned"))
    play(game, checks, WON[4:], MONEY[0], f"{width}×{height}", sizes)


# The side windows of the "Ayuda" menu: the menu's command, the window's name,
# its targets (buttons and links) and how it closes.
HELP_WINDOWS = [
    ("item:Reglasz", "frmRules", ("cmdOk",)),
    ("item:About", "frmAcerca", ("cmdOk", "Label2", "Label4")),
]


def side_windows(game, checks, where, screen):
    """The Rules and About windows by taps, on the phone."""
    for item, name, targets in HELP_WINDOWS:
        game.press("menu:Help", "touch")
        state = game.wait(lambda s: s["popup"].get("menu") == "Help", "the \"Ayuda\" menu")
        for command, (x, y, w, h) in state["popup"]["items"].items():
            checks.check(h >= COMFORTABLE_TARGET - 0.01,
                         f"{where}: the command {command} is {w:.1f}×{h:.1f} CSS pixels, under "
                         f"{COMFORTABLE_TARGET} tall")
        checks.check(on_screen(state["popup"]["rect"], *screen),
                     f"{where}: the \"Ayuda\" menu at {state['popup']['rect']} is not on the "
                     "screen")
        checks.check(state["popup"]["text"] >= SMALLEST_TEXT - 0.01,
                     f"{where}: the menu's text is {state['popup']['text']:.1f} CSS pixels")
        game.press(item, "touch")
        state = game.wait(lambda s: matches(s, {"side": name, "window": name}), name)
        window = next(w for w in state["windows"] if w["name"] == name)
        checks.check(on_screen(window["frame"], *screen),
                     f"{where}: {name}, with its frame at {window['frame']}, does not lie on the "
                     f"{screen[0]}×{screen[1]} screen")
        places = {**window["labels"], **window["buttons"]}
        least, side = check_targets(checks, f"{where}, {name}", [
            (target, places[target][2], places[target][3]) for target in targets],
            COMFORTABLE_TARGET)
        text, size = check_texts(checks, f"{where}, {name}", window["texts"])
        note(f"{where}: {name} at {window['frame']}; its smallest target {least} "
             f"{side:.1f} CSS pixels, its smallest text {text}'s {size:.1f}")
        game.press(f"{name}/cmdOk", "touch")
        game.wait(lambda s: matches(s, {"no side": name, "window": "frmZarn"}),
                  f"{name} closed by \"Aceptar\"")


def main():
    options = arguments(__doc__)
    checks = Checks("The game on upright phones")
    sizes = []
    with Session(options.work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        width, height, ratio = PHONES[0]
        page.set_viewport(width, height, ratio, mobile=True, touch=True)
        game = Game(page)
        reader = Reader(page)
        try:
            game.open(server.url, "hands")
            for number, phone in enumerate(PHONES):
                width, height, ratio = phone
                where = f"{width}×{height} at {ratio}"
                if number > 0:
                    resize(game, width, height, ratio, True, "tall", where)
                check_fits(game, checks, width, height, ratio, where, "tall")
                sizes.append(check_sizes(game, checks, f"{where}, before the hand"))
                if number == 0:
                    turned_mid_hand(game, reader, checks, phone, sizes)
                else:
                    play(game, checks, LOST if number == 1 else WON, MONEY[number], where,
                         sizes)
                side_windows(game, checks, where, (width, height))
        except Failure as failure:
            checks.fail(str(failure))
    if sizes:
        target = min((side for side, _ in sizes), key=lambda item: item[1])
        text = min((text for _, text in sizes), key=lambda item: item[1])
        note(f"On the phones the smallest target was {target[0]}, {target[1]:.1f} CSS pixels "
             f"across, the smallest text {text[0]}'s, {text[1]:.1f} CSS pixels")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
